/*
 * Runs one pontexa-cli command line from parsed order to exit status. A usage error prints the
 * problem and kUso to `errores` and gives status 2. Help and version print to `salida`. Historial,
 * Deshacer, Comprobar or Transferir handles each other order: it builds its request from the
 * Orden, writes its result to `salida` and sends waiting messages and warnings to `errores`. An
 * exception from any of them prints its message and leaves status 1. After the order, an
 * interruption that arrived is reported without changing the status.
 */
#include "cli/programa.h"

#include <exception>
#include <optional>
#include <variant>

#include "cli/orden.h"
#include "intercambio/carpeta.h"
#include "platform/error.h"
#include "platform/interrupts.h"
#include "platform/utf8_path.h"
#include "transferencia/copias.h"
#include "transferencia/deshacer.h"
#include "transferencia/historial.h"
#include "transferencia/presentacion.h"
#include "transferencia/transferencia.h"

namespace pontexa::cli {

// Printed whole after every usage error and for --help, so its option list should stay in step
// with what LeerOrden accepts and refuses.
const char* const kUso =
    "Uso: pontexa-cli exportar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
    "     pontexa-cli importar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
    "     pontexa-cli comprobar exportar|importar ARCHIVO.xml [--carpeta DIR] [--formato texto|json]\n"
    "     pontexa-cli historial [N] [--formato texto|json]\n"
    "     pontexa-cli deshacer [N] [--forzar]\n"
    "\n"
    "  exportar   escribe en la carpeta de intercambio las tablas ASIGNOMT, PROFT,\n"
    "             AULAT, GRUPOST, ASIGT y DIASHORAST (vacía) a partir del archivo de SAGA\n"
    "  importar   reescribe la sección time-tables del archivo de SAGA a partir de\n"
    "             DIASHORAST, SOLUC y las tablas exportadas\n"
    "\n"
    "  comprobar  dice lo que haría exportar o importar y lo que se perdería, sin\n"
    "             escribir nada; estado 0 si funcionaría, 1 si fallaría\n"
    "\n"
    "  Antes de sustituir nada, exportar e importar guardan una copia de lo que\n"
    "  sustituyen (las últimas 20 transferencias terminadas y las de los últimos\n"
    "  30 días, mientras no ocupen más de 1 GB):\n"
    "  historial  lista las transferencias guardadas, la última la 1; con N,\n"
    "             muestra la N con sus archivos y sus avisos\n"
    "  deshacer   pone de nuevo lo que sustituyó la transferencia N (sin N, la\n"
    "             última); no lo hace si algo cambió después, salvo con --forzar\n"
    "\n"
    "  --carpeta DIR  carpeta de intercambio; sin ella, la que representa C:\\QORDA\n"
    "  --formato F    informe de comprobar o historial en texto (por defecto) o json\n"
    "  --forzar       deshacer aunque algo haya cambiado después de la transferencia\n"
    "  --avisos       tras exportar o importar, escribe en stderr lo que se ha perdido\n"
    "  --help         muestra este texto\n"
    "  --version      muestra la versión del programa\n";

namespace {

// Shared by Comprobar and Transferir. The waiting callback holds `errores` by reference, so the
// Peticion must not outlive that stream; both callers use it only within their own call.
transferencia::Peticion Pedir(const Orden& orden, std::ostream& errores) {
  transferencia::Peticion peticion;
  peticion.direccion = orden.direccion;
  peticion.modo = orden.modo;
  peticion.archivo = orden.archivo;
  // Without --carpeta, the folder is whatever intercambio::Carpeta() returns at this moment.
  peticion.carpeta = orden.carpeta ? *orden.carpeta : intercambio::Carpeta();
  peticion.ajustes = text::RegionalSettings::FromEnvironment();
  // Said at once, so a script's log shows why nothing happens for a while.
  peticion.espera.onWaiting = [&errores](const std::string& mensaje) { errores << mensaje << std::endl; };
  return peticion;
}

int Comprobar(const Orden& orden, std::ostream& salida, std::ostream& errores) {
  // The request keeps only this local's address, so the Informe must outlive the call to
  // Transferir below, which it does on this frame.
  transferencia::Informe informe{orden.formato};
  transferencia::Peticion peticion = Pedir(orden, errores);
  peticion.observador = &informe;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);
  transferencia::EscribirComprobacion(resultado, informe, orden.formato, salida);
  salida.flush();
  // The status follows the error count, not whether anything was written: a dry run that finds it
  // would fail returns 1.
  return resultado.errores == 0 ? kSalidaCorrecta : kSalidaFallo;
}

int Transferir(const Orden& orden, std::ostream& salida, std::ostream& errores) {
  std::optional<transferencia::Informe> informe;
  transferencia::Peticion peticion = Pedir(orden, errores);
  // Without --avisos no Informe exists and the observer keeps Peticion's default. With it,
  // warnings are gathered as text, since LeerOrden refuses --formato on a real transfer.
  if (orden.avisos) peticion.observador = &informe.emplace(std::initializer_list<transferencia::Formato>{transferencia::Formato::Texto});
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);
  transferencia::EscribirResumen(resultado, salida);
  salida << "Proceso finalizado" << std::endl;
  if (informe) transferencia::EscribirAvisos(*informe, errores);
  // The transfer stands; what its copy lacks is said apart.
  if (resultado.copia && !resultado.copia->problema.empty()) errores << resultado.copia->problema << '\n';
  // Every path that gets here returns 0, so a real transfer ends with status 1 only through an
  // exception caught in EjecutarPontexaCli.
  return kSalidaCorrecta;
}

int Historial(const Orden& orden, std::ostream& salida) {
  const std::filesystem::path almacen = transferencia::CarpetaDeCopias();
  const std::vector<transferencia::Entrada> entradas = transferencia::LeerCopias(almacen);
  // Without N, the whole list is written and the order succeeds even when the list is empty.
  if (!orden.numero) {
    transferencia::EscribirHistorial(almacen, entradas, orden.formato, salida);
    salida.flush();
    return kSalidaCorrecta;
  }
  // `numero` is at least 1 because LeerOrden refuses 0, so only the upper bound needs checking.
  // For example, N=5 with 3 entries throws a message naming both counts.
  if (*orden.numero > entradas.size()) {
    throw pontexa::Error(entradas.empty() ? "No hay ninguna transferencia guardada en " + platform::Quoted(almacen)
                                          : "No hay ninguna transferencia número " + std::to_string(*orden.numero) +
                                                " en " + platform::Quoted(almacen) + ": hay " +
                                                std::to_string(entradas.size()));
  }
  // Number N is entries[N-1], so the user's numbering maps straight onto the order LeerCopias
  // returns.
  const transferencia::Entrada& entrada = entradas[*orden.numero - 1];
  transferencia::EscribirTransferencia(*orden.numero, entrada, orden.formato, salida);
  salida.flush();
  // An entry without a registro is still shown, but the order ends with status 1.
  return entrada.registro ? kSalidaCorrecta : kSalidaFallo;
}

int Deshacer(const Orden& orden, std::ostream& salida, std::ostream& errores) {
  transferencia::PeticionDeshacer peticion;
  // Without N, 1: the latest transfer.
  peticion.numero = orden.numero.value_or(1);
  peticion.forzar = orden.forzar;
  peticion.espera.onWaiting = [&errores](const std::string& mensaje) { errores << mensaje << std::endl; };
  const transferencia::ResultadoDeshacer resultado = transferencia::Deshacer(peticion);
  transferencia::EscribirDeshecho(resultado, salida);
  salida << "Proceso finalizado" << std::endl;
  // As with Transferir, status 1 can come only from an exception caught by the caller.
  return kSalidaCorrecta;
}

}  // namespace

int EjecutarPontexaCli(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores) {
  const std::variant<Orden, UsoIncorrecto> leida = LeerOrden(argumentos);
  // Usage problems never reach the try below: they print with the program prefix and return
  // kSalidaUso.
  if (const UsoIncorrecto* uso = std::get_if<UsoIncorrecto>(&leida)) {
    errores << "pontexa-cli: " << uso->problema << "\n\n" << kUso;
    return kSalidaUso;
  }
  const Orden& orden = std::get<Orden>(leida);
  switch (orden.tipo) {
    case Orden::Tipo::Ayuda:
      salida << kUso;
      return kSalidaCorrecta;
    case Orden::Tipo::Version:
      salida << "pontexa-cli " << PONTEXA_VERSION << '\n';
      return kSalidaCorrecta;
    // Listed so the switch names every Tipo. These three fall out of it to the guarded run below.
    case Orden::Tipo::Transferir:
    case Orden::Tipo::Historial:
    case Orden::Tipo::Deshacer:
      break;
  }
  // Starts as failure, so an exception caught below leaves status 1.
  int salidaDelResultado = kSalidaFallo;
  try {
    if (orden.tipo == Orden::Tipo::Historial) {
      salidaDelResultado = Historial(orden, salida);
    } else if (orden.tipo == Orden::Tipo::Deshacer) {
      salidaDelResultado = Deshacer(orden, salida, errores);
    } else {
      salidaDelResultado = orden.modo == transferencia::Modo::Comprobar ? Comprobar(orden, salida, errores)
                                                                        : Transferir(orden, salida, errores);
    }
  } catch (const std::exception& fallo) {
    // Messages are UTF-8 already, and say everything: no prefix.
    errores << fallo.what() << '\n';
  }
  // Past the commit point an interruption waits for the result, which it
  // does not change: the status stays the result's, and the user learns why
  // the program did not stop at once.
  if (platform::InterruptReceived()) {
    errores << "pontexa-cli: la interrupción llegó cuando la transferencia ya no se podía detener\n";
  }
  return salidaDelResultado;
}

}  // namespace pontexa::cli
