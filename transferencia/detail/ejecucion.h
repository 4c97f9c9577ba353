#pragma once

// What the parts of one Transferir share: the request, the result being
// filled, and the observer the steps hear through, which counts what it
// hears and tells the transfer whether to go on after an error.

#include <new>
#include <string_view>
#include <utility>

#include "intercambio/avisos.h"
#include "intercambio/sin_memoria.h"
#include "platform/error.h"
#include "transferencia/peticion.h"
#include "transferencia/resultado.h"

namespace pontexa::transferencia {

class Ejecucion final : public Observador {
 public:
  explicit Ejecucion(const Peticion& peticion) : peticion_(peticion) {
    resultado.direccion = peticion.direccion;
    resultado.modo = peticion.modo;
    resultado.archivo = peticion.archivo;
    resultado.carpeta = peticion.carpeta;
  }

  const Peticion& Pedida() const { return peticion_; }
  bool EsComprobacion() const { return peticion_.modo == Modo::Comprobar; }

  // What the steps are given: this, or nothing in a real run nobody observes
  // (the steps then do no extra work).
  Observador* ParaLosPasos() { return EsComprobacion() || peticion_.observador || registro_ ? this : nullptr; }

  // Also hears every case: the report a real run keeps with its copy.
  void Registrar(Observador* registro) { registro_ = registro; }

  // A case of the transfer itself.
  void Avisar(Aviso aviso) override {
    ++resultado.avisos;
    // Copied only when both hear it: a district has tens of thousands.
    if (registro_ && peticion_.observador) registro_->Avisar(aviso);
    if (peticion_.observador) {
      peticion_.observador->Avisar(std::move(aviso));
    } else if (registro_) {
      registro_->Avisar(std::move(aviso));
    }
  }
  // Whole when either listener wants it so.
  bool Entero(std::string_view tipo) override {
    return (peticion_.observador && peticion_.observador->Entero(tipo)) || (registro_ && registro_->Entero(tipo));
  }
  void Contar(std::string_view tipo) override {
    ++resultado.avisos;
    if (registro_) registro_->Contar(tipo);
    if (peticion_.observador) peticion_.observador->Contar(tipo);
  }
  // A dry run goes on after an error, to find the next one; a real run stops.
  bool Fallar(Aviso error) override {
    ++resultado.errores;
    if (registro_) registro_->Fallar(error);
    if (peticion_.observador) peticion_.observador->Fallar(std::move(error));
    return EsComprobacion();
  }

  // An error of the transfer's own checks: a real run raises it (as
  // `excepcion`, or as pontexa::Error with its message); a dry run reports
  // it and goes on.
  template <typename E>
  void Refusar(Aviso error, E excepcion) {
    if (!Fallar(std::move(error))) throw excepcion;
  }
  void Refusar(Aviso error) {
    pontexa::Error excepcion(error.Mensaje());
    Refusar(std::move(error), std::move(excepcion));
  }

  // A real run that failed having replaced something all the same (a switch
  // left half done, which the next transfer finishes): its message must not
  // say that nothing changed.
  void SustituyoAlgo() { sustituyoAlgo_ = true; }
  bool HaSustituidoAlgo() const { return sustituyoAlgo_; }

  Resultado resultado;

 private:
  const Peticion& peticion_;
  Observador* registro_ = nullptr;
  bool sustituyoAlgo_ = false;
};

// Runs `trabajo`; an allocation that fails inside it becomes an error that
// says what did not fit ("leer el archivo de SAGA 'X' (2,1 GB)").
template <typename Trabajo>
decltype(auto) SinAgotarMemoria(std::string_view para, const std::filesystem::path& archivo, Trabajo&& trabajo) {
  try {
    return std::forward<Trabajo>(trabajo)();
  } catch (const std::bad_alloc&) {
    throw pontexa::Error(intercambio::SinMemoriaPara(para, archivo));
  }
}

}  // namespace pontexa::transferencia
