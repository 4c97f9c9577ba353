#include "transferencia/detail/copia_en_curso.h"

#include "platform/utf8_path.h"
#include "tables/table_replacement.h"

namespace pontexa::transferencia {
namespace {

std::filesystem::path Almacen(const Peticion& peticion) {
  return peticion.copias.empty() ? CarpetaDeCopias() : peticion.copias;
}

}  // namespace

CopiaEnCurso::CopiaEnCurso(Ejecucion& ejecucion, std::string direccion)
    : ejecucion_(ejecucion), direccion_(std::move(direccion)), almacen_(Almacen(ejecucion.Pedida())) {
  // The warnings wait for the copy's index beside the copies, not in memory.
  informe_.ApartarEn(almacen_);
  ejecucion_.Registrar(&informe_);
}

NuevaCopia& CopiaEnCurso::Empezar(const std::string& deshace) {
  const Peticion& peticion = ejecucion_.Pedida();
  Registro registro;
  registro.direccion = direccion_;
  // Absolute: `deshacer` may run from anywhere.
  registro.archivo = std::filesystem::absolute(peticion.archivo).lexically_normal();
  registro.carpeta = std::filesystem::absolute(peticion.carpeta).lexically_normal();
  registro.deshace = deshace;
  return copia_.emplace(almacen_, std::move(registro));
}

void CopiaEnCurso::TrasFallar() {
  if (copia_ && copia_->ConservarSiCambio()) ejecucion_.SustituyoAlgo();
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
  if (!copia_) return;
  copia_->Terminar(&informe_, ejecucion_.resultado.avisos);
  Resultado& resultado = ejecucion_.resultado;
  if (!resultado.copia) resultado.copia = copia_->Carpeta();
  resultado.numeroDeCopia = 1;
}

void ComprobarCopia(Ejecucion& ejecucion) {
  std::filesystem::path almacen;
  try {
    almacen = Almacen(ejecucion.Pedida());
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
