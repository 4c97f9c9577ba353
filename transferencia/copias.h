#pragma once

// The copy store: before a transfer replaces anything, what it replaces is
// kept, one folder per transfer, with a small index, so that nothing a school
// had is lost through Pontexa and `pontexa-cli deshacer` can put it back.
//
//   <store>/2026-12-13_134512.345Z_exportar/
//     indice.txt    what the index below says, one field a line
//     avisos.txt    the run's warnings as --avisos writes them
//     avisos.json   the same as comprobar's JSON keys "avisos", "codigos_cambiados"
//     antes/        the replaced files as they were (ASIGNOMT.DBF..., or the SAGA file)
//
// Kept files are hard links where the file system allows: the transfer
// replaces the old file by a rename, after which only the copy names it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables/file_digest.h"

namespace pontexa::transferencia {

class Informe;

// How many transfers the store keeps; the oldest go first.
inline constexpr std::size_t kCopiasGuardadas = 20;

// The user's store: %LOCALAPPDATA%\Pontexa\copias on Windows, elsewhere
// ${XDG_DATA_HOME:-~/.local/share}/pontexa/copias. Throws pontexa::Error when
// the environment names no such place.
std::filesystem::path CarpetaDeCopias();

// Why a copy could not be made in `almacen` now, asked without changing
// anything (a dry run's question); nothing when it could.
std::optional<std::string> PorQueNoSePuedeCopiar(const std::filesystem::path& almacen);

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
  std::string sha256Despues;
};

inline constexpr const char* kResultadoCorrecto = "correcto";
// A transfer killed after its copy was made: what was replaced may be
// replaced already, and the copy still has it.
inline constexpr const char* kResultadoSinTerminar = "sin terminar";

// A kept transfer as its index says.
struct Registro {
  std::string fecha;       // "2026-12-13T13:45:12Z" (UTC)
  std::string direccion;   // "exportar", "importar" or "deshacer"
  std::filesystem::path archivo, carpeta;
  std::string resultado = kResultadoSinTerminar;
  std::size_t avisos = 0;  // warnings of the run, changed codes included
  std::string deshace;     // a "deshacer": the entry it undid (its folder's name)
  std::vector<ArchivoCopiado> archivos;

  // What it replaced: the six tables of the exchange folder, or the SAGA file.
  bool SustituyoTablas() const { return !archivos.empty() && !archivos.front().tabla.empty(); }
};

// An entry of the store as `historial` lists it.
struct Entrada {
  std::filesystem::path carpeta;
  std::optional<Registro> registro;  // nothing when its index is missing or damaged
  std::string problema;              // then: why, in Spanish
};

// The store's entries, newest first (their number in `historial` is their
// place here, from 1). Anything in the store that is no entry (another
// program's file) is left out; a missing store has none.
std::vector<Entrada> LeerCopias(const std::filesystem::path& almacen);

// The warnings kept with an entry: as --avisos writes them, and as JSON
// (an object with "avisos" and "codigos_cambiados"); nothing when missing or
// (JSON) not well formed.
std::optional<std::string> AvisosEnTexto(const std::filesystem::path& entrada);
std::optional<std::string> AvisosEnJson(const std::filesystem::path& entrada);

// One transfer's copy while the transfer runs. Made before anything is
// replaced; Asegurar() puts it on disk before the commit point; Terminar()
// records the result once the transfer succeeded. A copy never finished
// goes with the object: a transfer that fails leaves no entry.
class NuevaCopia {
 public:
  // Creates the entry's folder (and the store, when missing). Every failure
  // of the copy throws pontexa::Error naming the store and the reason.
  NuevaCopia(const std::filesystem::path& almacen, Registro registro);
  ~NuevaCopia();
  NuevaCopia(const NuevaCopia&) = delete;
  NuevaCopia& operator=(const NuevaCopia&) = delete;

  // Keeps `ruta` as it is now (a hard link where possible, else a copy) and
  // records it; `tabla` empty for the SAGA file. A missing file is recorded
  // as missing. A table switch already read both files it knows of: `antes`
  // is what `ruta` holds now, `despues` what the transfer will leave there
  // (each with its SHA-256), so they are not read again for the index.
  void Guardar(const std::string& tabla, const std::filesystem::path& ruta,
               const std::optional<tables::FileDigest>& antes = std::nullopt,
               const std::optional<tables::FileDigest>& despues = std::nullopt);
  // The index, the kept files and the folders flushed to disk.
  void Asegurar();
  // After the transfer: hashes of the files now at each path (those Guardar
  // was told of, as told), the result, the warnings (when heard); the
  // oldest entries beyond kCopiasGuardadas removed. Never throws for what is done already: a failure here leaves
  // the entry "sin terminar" and the transfer stands.
  void Terminar(const Informe* informe, std::size_t avisos);
  // For a transfer that failed: the entry stays ("sin terminar") when a
  // kept file is no longer what stands at its path, as it holds the only
  // copy; otherwise it goes with the object. True when it stays.
  bool ConservarSiCambio();

  const std::filesystem::path& Carpeta() const { return carpeta_; }
  const Registro& Registrado() const { return registro_; }

 private:
  void EscribirIndice();
  [[noreturn]] void Fallar(const std::string& motivo) const;

  std::filesystem::path almacen_, carpeta_;
  Registro registro_;
  // Per file of registro_.archivos: what the transfer leaves at its path,
  // when Guardar was told.
  std::vector<std::optional<tables::FileDigest>> despues_;
  bool terminada_ = false;
};

// Removes the oldest entries beyond `guardar`; other programs' files stay.
// Quiet: what cannot be removed now is removed next time.
void PodarCopias(const std::filesystem::path& almacen, std::size_t guardar = kCopiasGuardadas);

// The SHA-256 of a file, in 64 lowercase hexadecimal digits, and its size.
struct Huella {
  std::uint64_t tamano = 0;
  std::string sha256;
};
Huella HuellaDe(const std::filesystem::path& archivo);

}  // namespace pontexa::transferencia
