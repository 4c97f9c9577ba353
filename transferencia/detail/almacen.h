#pragma once

// The files of one entry of the copy store, and the few operations on them
// that the store (copias.cpp), a new copy (nueva_copia.cpp) and the undo
// share. Only what Pontexa made in an entry is ever removed: its index, its
// reports, its marks and the kept files its index (or its mark) names.
//
//   indice.txt          the index (detail/indice_de_copia.h), put in place
//                       whole by a rename of .indice.nuevo: an entry has its
//                       index whole or none
//   .indice.terminado   the same index saying "correcto", written before the
//                       commit point and renamed over indice.txt once the
//                       switch or save is done: marking the entry complete
//                       needs no new space on a full disk
//   .pontexa-copia      while the entry is made: the files it puts in antes/
//   .en-curso           a lock file its maker holds while it works on it
//   avisos.txt, avisos.json, antes/

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/locks.h"
#include "transferencia/copias.h"

namespace pontexa::transferencia::almacen {

inline constexpr std::string_view kIndice = "indice.txt";
inline constexpr std::string_view kIndiceNuevo = ".indice.nuevo";
inline constexpr std::string_view kIndiceTerminado = ".indice.terminado";
inline constexpr std::string_view kMarca = ".pontexa-copia";
inline constexpr std::string_view kEnCurso = ".en-curso";
inline constexpr std::string_view kAvisosTexto = "avisos.txt";
inline constexpr std::string_view kAvisosJson = "avisos.json";
inline constexpr std::string_view kAntes = "antes";
inline constexpr std::string_view kPrimeraLineaDeLaMarca = "PONTEXA-COPIA-EN-CURSO";

std::filesystem::path En(const std::filesystem::path& entrada, std::string_view nombre);

// "2026-12-13_134512.345Z_exportar", maybe with "_2": the names this store
// gives its entries.
bool EsNombreDeEntrada(std::string_view nombre);

// "2026-12-13T13:45:12Z" and the entry's name's start "2026-12-13_134512.345Z",
// both in UTC: the names sort as the transfers came, whatever the clock's
// summer time did.
std::pair<std::string, std::string> FechaYSello(std::chrono::system_clock::time_point cuando);
// The time an entry's name says; nothing for a name that is none.
std::optional<std::chrono::system_clock::time_point> CuandoSegunElNombre(std::string_view nombre);

// Everything in the store named as an entry, newest first.
std::vector<std::filesystem::path> Nombradas(const std::filesystem::path& almacen);

// The entry's index: its record, or why it cannot be read.
struct Leido {
  std::optional<Registro> registro;
  std::string problema;
  bool tieneIndice = false;
};
Leido LeerRegistro(const std::filesystem::path& entrada);

// The files the mark of an entry being made says it puts in antes/ (none
// when the mark was cut short: nothing was kept yet); nothing when it has no
// mark of ours.
std::optional<std::vector<std::string>> LeerMarca(const std::filesystem::path& entrada);

// The lock of an entry nobody works on now, taken (nothing while its maker
// still holds it).
std::optional<platform::LockFile> TomarSiLibre(const std::filesystem::path& entrada);

// Removes what Pontexa made in `entrada` (the kept files named by
// `guardados`), then the folders where they are left empty. Throws at the
// first that cannot go.
void Borrar(const std::filesystem::path& entrada, const std::vector<std::string>& guardados);
// The names under antes/ an index keeps.
std::vector<std::string> Guardados(const Registro& registro);

// The prepared complete index over the index; throws when it cannot.
void Completar(const std::filesystem::path& entrada);

// The entry of another run's switch or save `token`, which has ended:
// complete when it replaced, gone when not. Only an entry nobody works on.
// Quiet: left as it is when it cannot be done now.
void TerminarSustitucion(const std::filesystem::path& almacen, std::string_view token, bool sustituyo) noexcept;

// What an entry takes on disk: its kept files, as its index says (the few
// small files beside them are not counted).
std::uint64_t Bytes(const Registro& registro);

}  // namespace pontexa::transferencia::almacen
