#pragma once

// One transfer as its caller asks for it: which direction, which SAGA file and
// exchange folder, a real run or a dry run, and who hears what on the way.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "intercambio/avisos.h"
#include "tables/transfer_lock.h"
#include "text/numbers.h"

namespace pontexa::transferencia {

enum class Direccion { Exportar, Importar };

// A real run writes the tables or the SAGA file. A dry run (`comprobar`)
// does all the rest, writes nothing, takes no lock, and tells the observer
// every error that would stop the real run instead of stopping at the first.
enum class Modo { Real, Comprobar };

// Called as the work goes: the step (a table's or a section's name), the
// records done and the records in the step (0 when unknown).
using Progreso = std::function<void(std::string_view paso, std::size_t hecho, std::size_t total)>;

struct Peticion {
  Direccion direccion = Direccion::Exportar;
  Modo modo = Modo::Real;
  std::filesystem::path archivo = {};  // the SAGA file
  std::filesystem::path carpeta = {};  // Mirvane's exchange folder
  text::RegionalSettings ajustes = {};
  // A folder or SAGA file busy with another transfer: how long to wait, and
  // whom to tell once that the run waits. A dry run never waits.
  tables::LockWait espera = {};
  // Hears what the transfer loses or refuses without stopping and, in a dry
  // run, every error. Without one a real run does no extra work for it.
  Observador* observador = nullptr;
  Progreso progreso = {};
  // Where a real run keeps a copy of what it replaces (transferencia/copias.h);
  // empty: the user's own store, CarpetaDeCopias().
  std::filesystem::path copias = {};
};

}  // namespace pontexa::transferencia
