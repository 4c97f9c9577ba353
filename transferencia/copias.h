#pragma once

// The copy store: what a transfer replaces is kept, one folder per transfer,
// with a small index, so that nothing a school had is lost through Pontexa
// and `pontexa-cli deshacer` (or the dialog's window "Datos anteriores")
// can put it back.
//
//   <store>/2026-12-13_134512.345Z_exportar/
//     indice.txt    what the index says, one field a line (detail/indice_de_copia.h)
//     avisos.txt    the run's warnings as --avisos writes them
//     avisos.json   the same, grouped by kind with their counts and first examples
//     antes/        the replaced files as they were (ASIGNOMT.DBF..., or the SAGA file)
//
// The copy is made by the switch of the tables or the save of the SAGA file
// itself (transferencia/detail/nueva_copia.h), before its commit point, and
// its entry follows what the switch's journal decides: complete once the
// switch is done, gone when it was undone. Kept files are copies of their
// own, never a second name of a file that is or may again be live.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pontexa::transferencia {

// How long the store keeps what: the last kCopiasGuardadas complete
// transfers always; besides them, those of the last kDiasGuardados days, as
// long as the store stays within kLimiteDeCopias bytes. Unfinished entries
// count for none of these; they go once older than both.
inline constexpr std::size_t kCopiasGuardadas = 20;
inline constexpr int kDiasGuardados = 30;
inline constexpr std::uint64_t kLimiteDeCopias = std::uint64_t{1} << 30;

// The user's store: %LOCALAPPDATA%\Pontexa\copias on Windows, elsewhere
// ${XDG_DATA_HOME:-~/.local/share}/pontexa/copias. Throws pontexa::Error when
// the environment names no such place.
std::filesystem::path CarpetaDeCopias();

// Why a copy could not be made in `almacen` now, asked without changing
// anything (a dry run's question); nothing when it could.
std::optional<std::string> PorQueNoSePuedeCopiar(const std::filesystem::path& almacen);

// Why `almacen` cannot be listed (a file in its place, a link to nothing);
// nothing when it can, or when it does not exist yet (no transfer kept).
std::optional<std::string> PorQueNoSePuedeLeer(const std::filesystem::path& almacen);

// One file a transfer replaced (or removed, or created), as the index has it.
struct ArchivoCopiado {
  std::string tabla;             // "ASIGNOMT"; empty for the SAGA file
  std::filesystem::path ruta;    // where it stands: TABLE.DBF (links followed), or the SAGA file
  bool existia = false;          // before the transfer; then kept as `copia`
  std::string copia;             // the kept file inside the entry ("antes/ASIGNOMT.DBF")
  std::uint64_t tamanoAntes = 0;
  std::string sha256Antes;
  bool queda = false;            // whether it exists after the transfer
  std::uint64_t tamanoDespues = 0;
  std::string sha256Despues;     // empty when not known (an index of version 1 never finished)
};

inline constexpr const char* kResultadoCorrecto = "correcto";
// A transfer whose switch or save was interrupted past its commit point, or
// whose end could not be recorded: what was replaced may be replaced
// already, and the copy still has it.
inline constexpr const char* kResultadoSinTerminar = "sin terminar";

// A kept transfer as its index says.
struct Registro {
  std::string fecha;       // "2026-12-13T13:45:12Z" (UTC)
  std::string direccion;   // "exportar", "importar" or "deshacer"
  std::filesystem::path archivo, carpeta;
  std::string resultado = kResultadoSinTerminar;
  std::size_t avisos = 0;  // warnings of the run, changed codes included
  std::string sustitucion; // the token of the switch or save the copy followed
  std::string deshace;     // a "deshacer": the entry it undid (its folder's name)
  std::vector<ArchivoCopiado> archivos;

  // What it replaced: the six tables of the exchange folder, or the SAGA file.
  bool SustituyoTablas() const { return !archivos.empty() && !archivos.front().tabla.empty(); }
  bool Terminado() const { return resultado == kResultadoCorrecto; }
};

// An entry of the store as `historial` lists it.
struct Entrada {
  std::filesystem::path carpeta;
  std::optional<Registro> registro;  // nothing when its index is missing or damaged
  std::string problema;              // then: why, in Spanish
  std::uint64_t bytes = 0;           // what its kept files take on disk

  std::string Nombre() const;        // its folder's name, which names it for good
};

// The kept file of `archivo` in the entry `carpeta`, with the system's own
// separators.
std::filesystem::path RutaDeLaCopia(const std::filesystem::path& carpeta, const ArchivoCopiado& archivo);

// The store's entries, newest first (their number in `historial` is their
// place here, from 1): every entry with an index, and what is named as an
// entry but cannot be one (listed as damaged). A transfer still making its
// copy, one killed before its commit point (it replaced nothing, and the
// next transfer removes it) and anything else in the store are left out.
// Throws pontexa::Error when the store cannot be listed (PorQueNoSePuedeLeer).
std::vector<Entrada> LeerCopias(const std::filesystem::path& almacen);

// The warnings kept with an entry, as --avisos writes them; nothing when
// missing.
std::optional<std::string> AvisosEnTexto(const std::filesystem::path& entrada);
// The same as JSON text, checked to be JSON; nothing when missing or not.
std::optional<std::string> AvisosEnJson(const std::filesystem::path& entrada);

// The copy a real transfer made, as its result tells the front ends.
struct CopiaGuardada {
  std::filesystem::path carpeta;  // the entry
  std::size_t numero = 1;         // its place in `historial` just after the transfer
  std::vector<ArchivoCopiado> archivos;
  // Past the commit point: why the copy could not be marked complete (the
  // transfer stands; the entry is listed "sin terminar"). Empty otherwise.
  std::string problema;
};

// The store kept in order after a transfer: entries left by killed runs
// that replaced nothing go; entries whose switch or save was interrupted
// and has ended since are completed or go, as their file or tables say;
// then the old ones beyond what the store keeps (kCopiasGuardadas,
// kDiasGuardados, kLimiteDeCopias). Only entries Pontexa made, and only the
// files it made in them, are ever removed. Quiet: what cannot be done now is
// done next time.
void MantenerCopias(const std::filesystem::path& almacen,
                    std::chrono::system_clock::time_point ahora = std::chrono::system_clock::now(),
                    std::uint64_t limite = kLimiteDeCopias) noexcept;

}  // namespace pontexa::transferencia
