#include "app/datos_anteriores.h"

#include <exception>
#include <utility>

#include "app/formulario.h"
#include "platform/utf8_path.h"
#include "transferencia/deshacer.h"

namespace pontexa::app {

namespace {

namespace pt = transferencia;

// As the dialog's handlers: a failure is told in an error box, and the
// window goes on.
template <typename Trabajo>
void Ejecutar(VistaDatosAnteriores& vista, Trabajo&& trabajo) {
  try {
    trabajo();
  } catch (const std::exception& fallo) {
    vista.CursorDeEspera(false);
    vista.MostrarError(ConPunto(fallo.what()));
  }
}

}  // namespace

DatosAnteriores::DatosAnteriores(VistaDatosAnteriores& vista, EntornoDeCopias entorno)
    : vista_(vista), entorno_(std::move(entorno)) {}

void DatosAnteriores::Abrir() { Cargar({}); }

void DatosAnteriores::Cargar(const std::string& entrada) {
  entradas_.clear();
  seleccionada_.reset();
  try {
    if (almacen_.empty()) almacen_ = entorno_.almacen.empty() ? pt::CarpetaDeCopias() : entorno_.almacen;
    entradas_ = pt::LeerCopias(almacen_);
  } catch (const std::exception& fallo) {
    // Nothing to list: the window says why, in place of an entry.
    vista_.MostrarLista(almacen_.empty() ? std::string() : ExplicacionDelAlmacen(almacen_), {}, std::nullopt);
    vista_.MostrarDetalle(ConPunto(fallo.what()));
    vista_.ActivarDeshacer(false);
    return;
  }
  std::vector<FilaDeCopia> filas;
  for (std::size_t i = 0; i < entradas_.size(); ++i) {
    filas.push_back(FilaDe(entradas_[i]));
    if (entradas_[i].Nombre() == entrada) seleccionada_ = i;
  }
  if (!seleccionada_ && !entradas_.empty()) seleccionada_ = 0;
  vista_.MostrarLista(ExplicacionDelAlmacen(almacen_), filas, seleccionada_);
  MostrarSeleccionada();
}

void DatosAnteriores::Seleccionar(std::size_t fila) {
  if (fila >= entradas_.size() || seleccionada_ == fila) return;
  seleccionada_ = fila;
  MostrarSeleccionada();
}

void DatosAnteriores::MostrarSeleccionada() {
  if (!seleccionada_) {
    vista_.MostrarDetalle(SinCopias());
    vista_.ActivarDeshacer(false);
    return;
  }
  const pt::Entrada& entrada = entradas_[*seleccionada_];
  vista_.MostrarDetalle(DetalleDe(entrada, entradas_));
  // A damaged entry is never offered: nothing it says can be trusted.
  vista_.ActivarDeshacer(entrada.registro.has_value());
}

void DatosAnteriores::DeshacerClick() {
  if (!seleccionada_ || !entradas_[*seleccionada_].registro) return;
  const std::string entrada = entradas_[*seleccionada_].Nombre();
  std::string seleccion = entrada;
  Ejecutar(vista_, [&] {
    if (std::optional<std::string> nueva = Deshacer(entrada)) seleccion = std::move(*nueva);
  });
  // Whatever happened, the list shows the store as it is now: the undo's own
  // entry on top, selected, when it was done; the one chosen otherwise.
  Cargar(seleccion);
}

std::optional<std::string> DatosAnteriores::Deshacer(const std::string& entrada) {
  // By the entry's name: numbers move as transfers come.
  pt::PeticionDeshacer peticion{.entrada = entrada, .copias = almacen_, .espera = entorno_.espera};
  const pt::PlanDeDeshacer plan = pt::PlanearDeshacer(peticion);
  if (!plan.cambiados.empty()) {
    if (!vista_.Preguntar(RechazoPorCambios(plan, plan.cambiados), kDeshacerDeTodosModos)) return std::nullopt;
    peticion.forzar = true;
  } else if (!vista_.Preguntar(PreguntaDeDeshacer(plan), kDeshacer)) {
    return std::nullopt;
  }
  std::optional<pt::ResultadoDeshacer> hecho;
  vista_.CursorDeEspera(true);
  try {
    hecho = pt::Deshacer(peticion);
  } catch (const pt::CambiadosDespues& cambios) {
    // Changed between the question and the undo (Mirvane saved just now).
    vista_.CursorDeEspera(false);
    if (!vista_.Preguntar(RechazoPorCambios(plan, cambios.Archivos()), kDeshacerDeTodosModos)) return std::nullopt;
    peticion.forzar = true;
    vista_.CursorDeEspera(true);
    hecho = pt::Deshacer(peticion);
  }
  vista_.CursorDeEspera(false);
  vista_.MostrarMensaje(FinDeDeshacer(plan, *hecho));
  if (!hecho->copia) return std::nullopt;
  return platform::Utf8(hecho->copia->carpeta.filename());
}

}  // namespace pontexa::app
