#pragma once

// Each direction's path, real and dry, filling ejecucion.resultado.

#include "transferencia/detail/ejecucion.h"

namespace pontexa::transferencia {

void Exportar(Ejecucion& ejecucion);
void ComprobarExportacion(Ejecucion& ejecucion);
void Importar(Ejecucion& ejecucion);
void ComprobarImportacion(Ejecucion& ejecucion);

}  // namespace pontexa::transferencia
