#pragma once

// The behaviour of the window "Datos anteriores", toolkit-free: the kept
// transfers listed newest first, the selected one told whole, and
// "Deshacer", which asks first, refuses where files changed since (offering
// to undo all the same), and ends clearly. Both views (app/qt, app/win32)
// build one over their window and forward its events here.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/vista_datos_anteriores.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"

namespace pontexa::app {

// Where the copies are and how long an undo waits for a busy folder.
struct EntornoDeCopias {
  std::filesystem::path almacen;  // empty: transferencia::CarpetaDeCopias()
  tables::LockWait espera = {};
};

class DatosAnteriores {
 public:
  DatosAnteriores(VistaDatosAnteriores& vista, EntornoDeCopias entorno = {});

  // Once the window is built, before it shows: the list, the newest
  // selected.
  void Abrir();
  // The user selected row `fila` (from 0, as listed).
  void Seleccionar(std::size_t fila);
  // The button "Deshacer": the selected transfer undone, after asking.
  void DeshacerClick();

 private:
  // Reads the store again; the entry named `entrada` (a folder's name)
  // selected, else the newest.
  void Cargar(const std::string& entrada);
  void MostrarSeleccionada();
  // Asks, undoes, says how it ended: the undo's own entry (a folder's
  // name), or nothing when the user cancelled.
  std::optional<std::string> Deshacer(const std::string& entrada);

  VistaDatosAnteriores& vista_;
  EntornoDeCopias entorno_;
  std::filesystem::path almacen_;
  std::vector<transferencia::Entrada> entradas_;
  std::optional<std::size_t> seleccionada_;
};

}  // namespace pontexa::app
