#include "transferencia/detail/copia_en_curso.h"

#include "platform/utf8_path.h"
#include "tables/table_replacement.h"

namespace pontexa::transferencia {
namespace {

Registro Base(const Peticion& peticion, std::string direccion, std::string deshace) {
  Registro registro;
  registro.direccion = std::move(direccion);
  // Absolute: `deshacer` may run from anywhere.
  registro.archivo = std::filesystem::absolute(peticion.archivo).lexically_normal();
  registro.carpeta = std::filesystem::absolute(peticion.carpeta).lexically_normal();
  registro.deshace = std::move(deshace);
  return registro;
}

}  // namespace

std::filesystem::path AlmacenDe(const std::filesystem::path& pedido) {
  return pedido.empty() ? CarpetaDeCopias() : pedido;
}

CopiaEnCurso::CopiaEnCurso(Ejecucion& ejecucion, std::string direccion, std::string deshace)
    : ejecucion_(ejecucion),
      copia_(AlmacenDe(ejecucion.Pedida().copias), Base(ejecucion.Pedida(), std::move(direccion), std::move(deshace)),
             &informe_) {
  ejecucion_.Registrar(&informe_);
}

CopiaEnCurso::~CopiaEnCurso() {
  if (!terminada_) (void)copia_.Terminar();
}

void CopiaEnCurso::TrasFallar() {
  // A switch left half done changed the folder even where its new tables
  // hold the old bytes; the next transfer finishes it. The folder is still
  // this run's: no other transfer can have left a journal since.
  if (ejecucion_.Pedida().direccion != Direccion::Exportar) return;
  try {
    // Its journal says so; files staged and never switched do not.
    using Accion = tables::PendingReplacement::Action;
    const Accion pendiente = tables::InspectInterruptedReplacement(ejecucion_.Pedida().carpeta).action;
    if (pendiente != Accion::None && pendiente != Accion::DiscardLeftovers) ejecucion_.SustituyoAlgo();
  } catch (const pontexa::Error&) {
    ejecucion_.SustituyoAlgo();  // what is there cannot be told: not "nothing"
  }
}

void CopiaEnCurso::Terminar() {
  terminada_ = true;
  ejecucion_.resultado.copia = copia_.Terminar();
}

void ComprobarCopia(Ejecucion& ejecucion) {
  std::filesystem::path almacen;
  try {
    almacen = AlmacenDe(ejecucion.Pedida().copias);
  } catch (const pontexa::Error& fallo) {
    ejecucion.Refusar({"copia_imposible", fallo.what()});
    return;
  }
  if (const std::optional<std::string> motivo = PorQueNoSePuedeCopiar(almacen)) {
    ejecucion.Refusar({"copia_imposible", "No se puede guardar la copia de lo que se va a sustituir en " +
                                              platform::Quoted(almacen) + ": " + *motivo,
                       Datos(DatoTexto("carpeta", platform::Utf8(almacen)))});
  }
}

}  // namespace pontexa::transferencia
