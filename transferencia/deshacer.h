#pragma once

// Puts back what a kept transfer replaced: the six tables through the same
// all-or-nothing switch, lock and journal as an export (a table that did not
// exist before goes), or the SAGA file through the same lock and atomic save
// as an import. What the undo replaces is kept first, as for any transfer,
// so an undo can be undone too.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"

namespace pontexa::transferencia {

struct PeticionDeshacer {
  std::size_t numero = 1;  // in `historial`: 1, the newest
  // Also when a file changed after that transfer (Mirvane saved a table).
  bool forzar = false;
  std::filesystem::path copias = {};  // the store; empty: CarpetaDeCopias()
  tables::LockWait espera = {};
};

struct ResultadoDeshacer {
  std::filesystem::path deshecha;            // the entry undone
  Registro registro;                         // what its index says
  std::vector<std::filesystem::path> puestos;   // files put back
  std::vector<std::filesystem::path> quitados;  // files removed: they did not exist before
  // The copy of what the undo replaced, and its number in `historial` (1).
  std::optional<std::filesystem::path> copia;
  std::size_t numeroDeCopia = 0;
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

// Throws pontexa::Error (CambiadosDespues among them) with nothing changed.
ResultadoDeshacer Deshacer(const PeticionDeshacer& peticion);

}  // namespace pontexa::transferencia
