#include "app/formulario.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "app/aplicacion.h"
#include "app/archivo_estado.h"
#include "app/conversion_entero.h"
#include "app/detalles.h"
#include "app/transferencias.h"
#include "platform/interrupts.h"
#include "text/cp1252.h"
#include "transferencia/informe.h"
#include "transferencia/transferencia.h"

namespace pontexa::app {

using transferencia::Direccion;

std::string ConPunto(std::string texto) {
  if (!texto.empty() && static_cast<unsigned char>(texto.back()) > '.') texto += '.';
  return texto;
}

Formulario::Formulario(Vista& vista, Entorno entorno)
    : vista_(vista),
      entorno_(std::move(entorno)),
      opciones_{"Archivo XML", "*.xml", "xml", entorno_.carpetaInicial} {}

template <typename Manejador>
void Formulario::Ejecutar(Manejador&& manejador) {
  try {
    manejador();
  } catch (const std::exception& fallo) {
    vista_.MostrarError(ConPunto(fallo.what()));
  } catch (...) {
    vista_.MostrarError("Error desconocido.");
  }
}

void Formulario::FormCreate() {
  Transformado = 0;
  if (entorno_.parametros.size() != 2) return;
  Ejecutar([this] {
    // A failed conversion leaves the dialog undocked, framed and interactive.
    const auto handle = static_cast<std::uint32_t>(StrToInt("$" + entorno_.parametros[1]));
    // A number that names no window: the dialog stays undocked and framed, so
    // it can still be seen and closed, but the run stays automated.
    if (vista_.ExisteVentana(handle)) vista_.Acoplar(handle);
    ventanaDeMirvane_ = handle;
  });
}

void Formulario::FormShow() {
  // Counts the parameters again: a bad handle still runs the direction.
  if (entorno_.parametros.size() != 2) return;
  if (text::AsciiLowerCase(entorno_.parametros[0]) == "importar") BImportarClick();
  if (text::AsciiLowerCase(entorno_.parametros[0]) == "exportar") BExportarClick();
}

void Formulario::FormClose() {
  if (NumParametros() != 2) return;
  // A status that cannot be written is reported once; the dialog closes
  // anyway, so Mirvane is never left with a window that cannot be closed.
  Ejecutar([this] { EscribirEstado(entorno_.archivoEstado, Transformado); });
}

void Formulario::BExportarClick() { Transferir(Direccion::Exportar); }

void Formulario::BImportarClick() { Transferir(Direccion::Importar); }

void Formulario::Transferir(Direccion direccion) {
  // Once the outcome is reported (message or error box), an interruption
  // ends the program again: past a commit point the transfer held them so
  // that it could finish, but the dialog stays open afterwards.
  struct AlInformar {
    ~AlInformar() { platform::ResumeInterrupts(); }
  } alInformar;
  Ejecutar([this, direccion] {
    if (std::optional<std::filesystem::path> elegido = vista_.ElegirArchivo(opciones_)) {
      ArchivoXML = std::move(*elegido);
    }
    // The export shows the hourglass while it works; the import never sets
    // it, it only restores the normal cursor at its end.
    if (direccion == Direccion::Exportar) vista_.CursorDeEspera(true);
    // What the run loses, grouped as --avisos shows it: the final message
    // carries it.
    transferencia::Informe informe{transferencia::Formato::Texto};
    transferencia::Resultado resultado;
    try {
      resultado = entorno_.transferencias.Transferir(direccion, ArchivoXML, informe);
    } catch (const transferencia::NoExisteArchivo&) {
      vista_.CursorDeEspera(false);
      SinArchivo(direccion);
      return;
    } catch (...) {
      // A failed transfer must not leave the hourglass behind.
      vista_.CursorDeEspera(false);
      throw;
    }
    vista_.CursorDeEspera(false);
    TerminarTransferencia(resultado,
                          DetallesDelFinal(resultado, informe, CopiaDe(resultado), DondeEstanLosDatosAnteriores()));
  });
}

void Formulario::SinArchivo(Direccion direccion) {
  vista_.MostrarMensaje({"No existe archivo"});
  if (NumParametros() == 2) {
    Transformado = direccion == Direccion::Exportar ? -1 : 0;
    vista_.Cerrar();
  }
}

std::string Formulario::DondeEstanLosDatosAnteriores() const {
  // The automated mode closes the dialog once the message is confirmed.
  return NumParametros() == 2 ? entorno_.datosAnterioresFuera : "«Datos anteriores», en este diálogo";
}

void Formulario::TerminarTransferencia(const transferencia::Resultado& resultado, const std::string& detalles) {
  Transformado = 1;
  // Said below the text, always in view: the way back is one click.
  std::string nota;
  if (resultado.copia && resultado.copia->problema.empty()) {
    nota = "Se ha guardado una copia de lo que había antes. Para volver a ello: " + DondeEstanLosDatosAnteriores() + ".";
  } else if (resultado.copia) {
    nota = resultado.copia->problema;
  }
  vista_.MostrarMensaje({"Proceso finalizado", std::move(nota), detalles});
  // Only once the message is confirmed: one finished transfer per start.
  vista_.ActivarTransferencias(false);
  if (NumParametros() == 2) vista_.Cerrar();
}

void Formulario::BDatosAnterioresClick() {
  Ejecutar([this] { vista_.AbrirDatosAnteriores(); });
}

bool Formulario::SoloDatosAnteriores() const {
  return entorno_.parametros.size() == 1 && entorno_.parametros[0] == kParametroDatosAnteriores;
}

void Formulario::Button1Click() {
  Ejecutar([this] { vista_.AyudaContenido(); });
}

void Formulario::TeclaF1() {
  Ejecutar([this] { vista_.AyudaTema(kContextoAyuda); });
}

}  // namespace pontexa::app
