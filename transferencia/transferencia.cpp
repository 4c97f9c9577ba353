#include "transferencia/transferencia.h"

#include "transferencia/detail/direcciones.h"
#include "transferencia/detail/ejecucion.h"

namespace pontexa::transferencia {

Resultado Transferir(const Peticion& peticion) {
  Ejecucion ejecucion(peticion);
  const bool exportar = peticion.direccion == Direccion::Exportar;
  // Each part says what did not fit where it knows (the file, a table);
  // anything else still names the SAGA file rather than "std::bad_alloc".
  SinAgotarMemoria(exportar ? "exportar el archivo de SAGA" : "importar en el archivo de SAGA", peticion.archivo, [&] {
    if (peticion.modo == Modo::Comprobar) {
      exportar ? ComprobarExportacion(ejecucion) : ComprobarImportacion(ejecucion);
    } else {
      exportar ? Exportar(ejecucion) : Importar(ejecucion);
      ejecucion.resultado.completa = true;
    }
  });
  return std::move(ejecucion.resultado);
}

}  // namespace pontexa::transferencia
