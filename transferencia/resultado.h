#pragma once

// What a transfer did (or, in a dry run, would do).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/importador.h"
#include "transferencia/copias.h"
#include "transferencia/peticion.h"

namespace pontexa::transferencia {

struct Resultado {
  Direccion direccion = Direccion::Exportar;
  Modo modo = Modo::Real;
  std::filesystem::path archivo, carpeta;

  // The export: the records of each table, in the order they are written.
  std::vector<std::pair<std::string, std::size_t>> tablas;
  // The import: what the new time-tables section holds.
  importacion::ResumenImportacion seccion;
  // The import's dry run: how the new section differs from the file's.
  std::optional<importacion::CambiosHorario> cambios;
  // The work ran to its end: the counts above are what it wrote (or would
  // write). A dry run stopped by an error leaves it false.
  bool completa = false;

  // What the observer heard (both 0 without one).
  std::size_t avisos = 0, errores = 0;

  // The files a real run replaced: the six tables, or the SAGA file.
  std::vector<std::filesystem::path> sustituidos;
  // The copy of what it replaced, kept in the copy store: its entry, its
  // number in `pontexa-cli historial` (`pontexa-cli deshacer N` puts back
  // what the run replaced) and what it keeps; nothing when nothing was
  // replaced.
  std::optional<CopiaGuardada> copia;
};

}  // namespace pontexa::transferencia
