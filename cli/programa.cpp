#include "cli/programa.h"

#include <exception>
#include <optional>
#include <variant>

#include "cli/orden.h"
#include "intercambio/carpeta.h"
#include "platform/error.h"
#include "platform/interrupts.h"
#include "transferencia/presentacion.h"
#include "transferencia/transferencia.h"

namespace pontexa::cli {

const char* const kUso =
    "Uso: pontexa-cli exportar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
    "     pontexa-cli importar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
    "     pontexa-cli comprobar exportar|importar ARCHIVO.xml [--carpeta DIR] [--formato texto|json]\n"
    "\n"
    "  exportar   escribe en la carpeta de intercambio las tablas ASIGNOMT, PROFT,\n"
    "             AULAT, GRUPOST, ASIGT y DIASHORAST (vacía) a partir del archivo de SAGA\n"
    "  importar   reescribe la sección time-tables del archivo de SAGA a partir de\n"
    "             DIASHORAST, SOLUC y las tablas exportadas\n"
    "\n"
    "  comprobar  dice lo que haría exportar o importar y lo que se perdería, sin\n"
    "             escribir nada; estado 0 si funcionaría, 1 si fallaría\n"
    "\n"
    "  --carpeta DIR  carpeta de intercambio; sin ella, la que representa C:\\QORDA\n"
    "  --formato F    informe de comprobar en texto (por defecto) o json\n"
    "  --avisos       tras exportar o importar, escribe en stderr lo que se ha perdido\n"
    "  --help         muestra este texto\n"
    "  --version      muestra la versión del programa\n";

namespace {

transferencia::Peticion Pedir(const Orden& orden, std::ostream& errores) {
  transferencia::Peticion peticion;
  peticion.direccion = orden.direccion;
  peticion.modo = orden.modo;
  peticion.archivo = orden.archivo;
  peticion.carpeta = orden.carpeta ? *orden.carpeta : intercambio::Carpeta();
  peticion.ajustes = text::RegionalSettings::FromEnvironment();
  // Said at once, so a script's log shows why nothing happens for a while.
  peticion.espera.onWaiting = [&errores](const std::string& mensaje) { errores << mensaje << std::endl; };
  return peticion;
}

int Comprobar(const Orden& orden, std::ostream& salida, std::ostream& errores) {
  transferencia::Informe informe{orden.formato};
  transferencia::Peticion peticion = Pedir(orden, errores);
  peticion.observador = &informe;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);
  transferencia::EscribirComprobacion(resultado, informe, orden.formato, salida);
  salida.flush();
  return resultado.errores == 0 ? kSalidaCorrecta : kSalidaFallo;
}

int Transferir(const Orden& orden, std::ostream& salida, std::ostream& errores) {
  std::optional<transferencia::Informe> informe;
  transferencia::Peticion peticion = Pedir(orden, errores);
  if (orden.avisos) peticion.observador = &informe.emplace(std::initializer_list{transferencia::Formato::Texto});
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);
  transferencia::EscribirResumen(resultado, salida);
  salida << "Proceso finalizado" << std::endl;
  if (informe) transferencia::EscribirAvisos(*informe, errores);
  return kSalidaCorrecta;
}

}  // namespace

int EjecutarPontexaCli(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores) {
  const std::variant<Orden, UsoIncorrecto> leida = LeerOrden(argumentos);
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
    case Orden::Tipo::Transferir:
      break;
  }
  int salidaDelResultado = kSalidaFallo;
  try {
    salidaDelResultado = orden.modo == transferencia::Modo::Comprobar ? Comprobar(orden, salida, errores)
                                                                      : Transferir(orden, salida, errores);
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
