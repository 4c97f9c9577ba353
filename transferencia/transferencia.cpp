#include "transferencia/transferencia.h"

#include <string>
#include <string_view>

#include "tables/transfer_lock.h"
#include "transferencia/detail/direcciones.h"
#include "transferencia/detail/ejecucion.h"

namespace pontexa::transferencia {

namespace {

constexpr std::string_view kNadaCambiado = "No se ha cambiado nada.";

// A refused real run, told in the words that matter most to a school: its
// data are as they were. Said once, also where a part said it already.
std::string SinCambios(std::string mensaje) {
  if (mensaje.find("se ha cambiado nada") != std::string::npos) return mensaje;
  while (!mensaje.empty() && (mensaje.back() == ' ' || mensaje.back() == '\n')) mensaje.pop_back();
  if (!mensaje.empty()) mensaje += mensaje.back() == '.' ? " " : ". ";
  return mensaje += kNadaCambiado;
}

}  // namespace

Resultado Transferir(const Peticion& peticion) {
  Ejecucion ejecucion(peticion);
  const bool exportar = peticion.direccion == Direccion::Exportar;
  try {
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
  } catch (const NoExisteArchivo&) {
    throw;  // the dialog's own words, exactly
  } catch (const tables::TransferBusyError& fallo) {
    if (peticion.modo == Modo::Comprobar) throw;
    throw tables::TransferBusyError(SinCambios(fallo.what()));  // the front ends tell a busy folder apart
  } catch (const pontexa::Error& fallo) {
    // Every failure of a real run before its commit point leaves the tables
    // and the SAGA file as they were (the switch is all or nothing, the save
    // atomic); one past it that replaced something is told as it is.
    if (peticion.modo == Modo::Comprobar || ejecucion.HaSustituidoAlgo()) throw;
    throw pontexa::Error(SinCambios(fallo.what()));
  }
  return std::move(ejecucion.resultado);
}

}  // namespace pontexa::transferencia
