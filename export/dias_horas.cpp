#include "export/detail/exportador_pasos.h"

namespace pontexa::exportacion {

// Mirvane fills the days and hours; the export leaves the table empty.
void Exportador::ExportarDiasHoras() {
  const tables::TableLayout& layout = intercambio::kDiashorast;
  tables::DbfWriter tabla(layout);
  Empezar(layout, tabla, 0);
  InformarProgreso(layout.name, 0, 0);
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
