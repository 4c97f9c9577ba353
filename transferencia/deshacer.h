#pragma once

// Puts back what a kept transfer replaced: the six tables through the same
// all-or-nothing switch, lock and journal as an export (a table that did not
// exist before goes), or the SAGA file through the same lock and atomic save
// as an import; both keep what the undo replaces, as any transfer does, so
// an undo can be undone too.
//
// Nothing read back is trusted: an entry whose index does not name exactly
// the six tables (each kept, or said not to have existed), or that would
// restore anything but the SAGA file its own transfer replaced (by that
// file's name, from a kept SAGA document), is damaged and refused; every
// kept file is checked against its SHA-256 before anything moves.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"

namespace pontexa::transferencia {

struct PeticionDeshacer {
  std::size_t numero = 1;  // in `historial`: 1, the newest
  // The entry's folder name; when given, it names the transfer instead of
  // `numero` (numbers move as transfers come).
  std::string entrada = {};
  // Also when a file changed after that transfer (Mirvane saved a table).
  bool forzar = false;
  std::filesystem::path copias = {};  // the store; empty: CarpetaDeCopias()
  tables::LockWait espera = {};
};

// What an undo would do, found as the undo finds it, changing nothing.
struct PlanDeDeshacer {
  Entrada entrada;                              // the entry, checked whole
  std::size_t numero = 0;                       // its number in `historial` now
  std::vector<std::filesystem::path> poner;    // files it would put back
  std::vector<std::filesystem::path> quitar;   // files it would remove: they did not exist before
  std::vector<std::filesystem::path> cambiados;  // changed since: refused unless forced
};

struct ResultadoDeshacer {
  std::filesystem::path deshecha;            // the entry undone
  Registro registro;                         // what its index says
  std::vector<std::filesystem::path> puestos;   // files put back
  std::vector<std::filesystem::path> quitados;  // files removed: they did not exist before
  // The copy of what the undo replaced, and its number in `historial`.
  std::optional<CopiaGuardada> copia;
};

// Files that changed after the transfer to undo: nothing is done unless
// forced. The message names each.
class CambiadosDespues : public pontexa::Error {
 public:
  CambiadosDespues(const std::string& mensaje, std::vector<std::filesystem::path> archivos)
      : pontexa::Error(mensaje), archivos_(std::move(archivos)) {}
  const std::vector<std::filesystem::path>& Archivos() const { return archivos_; }

 private:
  std::vector<std::filesystem::path> archivos_;
};

// Throws pontexa::Error (a damaged entry, a missing one) with nothing changed.
PlanDeDeshacer PlanearDeshacer(const PeticionDeshacer& peticion);

// Throws pontexa::Error (CambiadosDespues among them) with nothing changed.
ResultadoDeshacer Deshacer(const PeticionDeshacer& peticion);

}  // namespace pontexa::transferencia
