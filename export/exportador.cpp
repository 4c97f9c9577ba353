#include "export/exportador.h"

#include "export/detail/exportador_pasos.h"
#include "intercambio/tablas.h"
#include "platform/file_probes.h"
#include "platform/utf8_path.h"

namespace pontexa::exportacion {
namespace {
// Progress is reported at the start and end of each table and every this many records.
constexpr std::size_t kCadaRegistros = 64;
}  // namespace

Exportador::Exportador(const saga::Document& documento, tables::TableReplacement* reemplazo,
                       const text::RegionalSettings& ajustes, const Progreso& progreso, Observador* observador)
    : documento_(documento), observador_(observador), reemplazo_(reemplazo), ajustes_(ajustes), progreso_(progreso) {}

void Exportador::Empezar(const tables::TableLayout& layout, tables::DbfWriter& tabla, std::size_t registros) {
  if (!reemplazo_) return tabla.Discard();
  preparada_ = reemplazo_->StagingPath(layout.name);
  tabla.StreamTo(preparada_, registros);
}

void Exportador::Guardar(const tables::TableLayout& layout, const tables::DbfWriter& tabla) {
  if (reemplazo_) tabla.WriteTo(preparada_);
  resumen_.registros.emplace_back(std::string(layout.name), tabla.RecordCount());
}

void Exportador::InformarProgreso(std::string_view tabla, std::size_t hecho, std::size_t total) const {
  if (!progreso_) return;
  if (hecho == 0 || hecho == total || hecho % kCadaRegistros == 0) progreso_(tabla, hecho, total);
}

namespace {

void EjecutarPasos(Exportador& exportador) {
  exportador.ExportarAsignaturas();
  exportador.ExportarProfesores();
  exportador.ExportarAulas();
  exportador.ExportarGrupos();
  exportador.ExportarAsignaciones();
  exportador.ExportarDiasHoras();
}

}  // namespace

ResumenExportacion Exportar(const saga::Document& documento, const std::filesystem::path& carpeta,
                            const text::RegionalSettings& ajustes, const Progreso& progreso,
                            const tables::LockWait& espera, Observador* observador) {
  // One transfer at a time in the folder, from the recovery to the switch.
  const tables::TransferLock reserva =
      tables::TransferLock::ForExchangeFolder(carpeta, tables::TransferLock::Use::Write, espera);
  // The new tables are built aside; until Commit() the folder keeps the old ones.
  tables::TableReplacement reemplazo(carpeta);
  Exportador exportador(documento, &reemplazo, ajustes, progreso, observador);
  EjecutarPasos(exportador);
  reemplazo.Commit();
  return exportador.Resumen();
}

namespace {

// What would stop the switch of the tables in `carpeta`, found without it.
void ComprobarCarpeta(const std::filesystem::path& carpeta, Observador& observador) {
  if (!platform::FolderTakesNewFiles(carpeta)) {
    observador.Fallar({"carpeta_no_escribible",
                       "No se pueden crear archivos en la carpeta de intercambio " + platform::Quoted(carpeta) +
                           ": no se podrían escribir las tablas",
                       {DatoTexto("carpeta", platform::Utf8(carpeta))}});
  }
  for (const tables::TableLayout* layout : intercambio::TablasExportadas()) {
    try {
      tables::RequireReplaceableTable(carpeta, layout->name);
    } catch (const pontexa::Error& error) {
      observador.Fallar({"tabla_no_sustituible", error.what(), {DatoTexto("tabla", std::string(layout->name))}});
    }
  }
}

}  // namespace

ResumenExportacion ComprobarExportacion(const saga::Document& documento, const std::filesystem::path& carpeta,
                                        const text::RegionalSettings& ajustes, Observador& observador) {
  ComprobarCarpeta(carpeta, observador);
  // The same steps, their tables only counted: nothing is written anywhere.
  Exportador exportador(documento, nullptr, ajustes, {}, &observador);
  EjecutarPasos(exportador);
  return exportador.Resumen();
}

}  // namespace pontexa::exportacion
