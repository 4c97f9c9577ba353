#include "export/exportador.h"

#include "export/detail/exportador_pasos.h"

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
  if (reemplazo_) {
    tabla.WriteTo(preparada_);
    if (std::optional<tables::FileDigest> escrita = tabla.WrittenDigest()) reemplazo_->Staged(layout.name, *escrita);
  }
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

ResumenExportacion EscribirTablas(const saga::Document& documento, tables::TableReplacement& reemplazo,
                                  const text::RegionalSettings& ajustes, const Progreso& progreso,
                                  Observador* observador) {
  Exportador exportador(documento, &reemplazo, ajustes, progreso, observador);
  EjecutarPasos(exportador);
  return exportador.Resumen();
}

ResumenExportacion ComprobarExportacion(const saga::Document& documento, const text::RegionalSettings& ajustes,
                                        Observador& observador) {
  // The same steps, their tables only counted: nothing is written anywhere.
  Exportador exportador(documento, nullptr, ajustes, {}, &observador);
  EjecutarPasos(exportador);
  return exportador.Resumen();
}

}  // namespace pontexa::exportacion
