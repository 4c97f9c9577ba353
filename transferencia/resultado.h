#pragma once

// What a transfer did (or, in a dry run, would do).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/importador.h"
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
  // Where the copy of what was replaced is kept (the entry's folder in the
  // copy store, or what AntesDeSustituir said), and that entry's number in
  // `pontexa-cli historial` (1, the newest; `pontexa-cli deshacer N` puts
  // back what the run replaced); 0 when no copy was made.
  std::optional<std::filesystem::path> copia;
  std::size_t numeroDeCopia = 0;
};

}  // namespace pontexa::transferencia
