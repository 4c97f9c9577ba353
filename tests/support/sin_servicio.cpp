/*
 * Runs the export or the import layer directly, each in its two steps. The export writes into a
 * TableReplacement and switches it in only after EscribirTablas returns. The import builds with
 * Construir before Colocar places the result.
 */
#include "support/sin_servicio.h"

#include "tables/table_replacement.h"

namespace pontexa::test_support {

exportacion::ResumenExportacion Exportar(const saga::Document& documento, const std::filesystem::path& carpeta,
                                         const text::RegionalSettings& ajustes,
                                         const exportacion::Progreso& progreso, Observador* observador) {
  // The new tables are built aside; until Commit() the folder keeps the old ones.
  tables::TableReplacement reemplazo(carpeta);
  exportacion::ResumenExportacion resumen =
      exportacion::EscribirTablas(documento, reemplazo, ajustes, progreso, observador);
  // Reached only when EscribirTablas did not throw; an exception skips the switch.
  reemplazo.Commit();
  return resumen;
}

importacion::ResumenImportacion Importar(saga::Document& documento, const std::filesystem::path& carpeta,
                                         const text::RegionalSettings& ajustes,
                                         const importacion::Progreso& progreso, Observador* observador) {
  importacion::Importacion importacion(documento, carpeta, ajustes, {.progreso = progreso, .observador = observador});
  const importacion::ResumenImportacion resumen = importacion.Construir();
  // Colocar runs only after Construir returned; the summary returned is the one Construir
  // produced.
  importacion.Colocar();
  return resumen;
}

}  // namespace pontexa::test_support
