#pragma once

// The export and the import straight through their layers, without the
// transfer service (transferencia::Transferir) around them: no checks of the
// folder, no lock of it, no copies, no report. For the tests and fuzzers of
// the two layers; the programs only ever transfer through the service.

#include <filesystem>

#include "export/exportador.h"
#include "import/importador.h"
#include "intercambio/avisos.h"
#include "saga/document.h"
#include "text/numbers.h"

namespace pontexa::test_support {

// EscribirTablas into `carpeta`, then the switch. On any failure the tables
// in `carpeta` are exactly as they were. Throws pontexa::Error.
exportacion::ResumenExportacion Exportar(const saga::Document& documento, const std::filesystem::path& carpeta,
                                         const text::RegionalSettings& ajustes,
                                         const exportacion::Progreso& progreso = {},
                                         Observador* observador = nullptr);

// The import's Construir, then Colocar. On failure the document is as it
// was. Throws pontexa::Error.
importacion::ResumenImportacion Importar(saga::Document& documento, const std::filesystem::path& carpeta,
                                         const text::RegionalSettings& ajustes,
                                         const importacion::Progreso& progreso = {},
                                         Observador* observador = nullptr);

}  // namespace pontexa::test_support
