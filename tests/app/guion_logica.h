#pragma once

// Scripted stand-ins for what the form's logic takes from outside: its view
// and the two directions. No toolkit, so the logic's tests run on every
// operating system.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/transferencias.h"
#include "app/vista.h"
#include "platform/utf8_path.h"
#include "transferencia/transferencia.h"

namespace pontexa::app::prueba {

class TransferenciasGuionadas : public Transferencias {
 public:
  std::vector<std::string> llamadas;  // "Exportar <path>", "Importar <path>"
  std::string fallaEn;                // the direction ("Exportar", "Importar") that raises, if any
  std::string textoDelFallo = "No se puede crear la tabla 'ASIGNOMT'";
  std::function<void()> durante;      // runs inside each transfer
  std::vector<Observador*> observadores;  // what each transfer was given to tell
  // What a finished transfer returns (its direction and file filled in) and
  // what it tells its observer first.
  transferencia::Resultado resultado;
  std::vector<Aviso> avisos;

  transferencia::Resultado Transferir(transferencia::Direccion direccion, const std::filesystem::path& archivo,
                                      Observador& observador) override {
    // As the service's first check.
    std::error_code error;
    if (archivo.empty() || !std::filesystem::is_regular_file(archivo, error)) throw transferencia::NoExisteArchivo();
    const std::string nombre = direccion == transferencia::Direccion::Exportar ? "Exportar" : "Importar";
    llamadas.push_back(nombre + " " + platform::Utf8(archivo));
    observadores.push_back(&observador);
    if (durante) durante();
    if (fallaEn == nombre) throw std::runtime_error(textoDelFallo);
    for (const Aviso& aviso : avisos) observador.Avisar(aviso);
    transferencia::Resultado hecho = resultado;
    hecho.direccion = direccion;
    hecho.archivo = archivo;
    hecho.completa = true;
    return hecho;
  }
};

// A view that records what the logic asked of it, in one list of events, and
// answers the file dialog from a script.
class VistaGuionada : public Vista {
 public:
  // Answers of the file dialog, in order; nothing left means "cancelled".
  std::deque<std::optional<std::filesystem::path>> respuestas;
  std::vector<OpcionesArchivo> pedidos;
  std::vector<std::string> mensajes;
  std::vector<std::string> notas;     // of each message, "" for none
  std::vector<std::string> detalles;  // of each message, "" for none
  std::vector<std::string> errores;
  std::vector<std::string> ayuda;  // "Contenido", "Tema <n>"
  bool existe = true;
  std::vector<std::uint32_t> consultadas;
  std::vector<std::uint32_t> acopladas;
  bool espera = false;      // the hourglass is showing
  bool activas = true;      // the transfer buttons are enabled
  bool visible = false;
  int cierres = 0;
  int datosAnteriores = 0;  // times the window "Datos anteriores" was opened
  bool fallaLaAyuda = false;
  // Called while a message box would be open, before it is confirmed.
  std::function<void(const std::string&)> alMostrarMensaje;
  // Called when the logic closes the dialog; the view would call FormClose.
  std::function<void()> alCerrar;

  std::optional<std::filesystem::path> ElegirArchivo(const OpcionesArchivo& opciones) override {
    pedidos.push_back(opciones);
    if (respuestas.empty()) return std::nullopt;
    auto respuesta = respuestas.front();
    respuestas.pop_front();
    return respuesta;
  }
  void MostrarMensaje(const Mensaje& mensaje) override {
    if (alMostrarMensaje) alMostrarMensaje(mensaje.texto);
    mensajes.push_back(mensaje.texto);
    notas.push_back(mensaje.nota);
    detalles.push_back(mensaje.detalles);
  }
  void MostrarError(const std::string& texto) override { errores.push_back(texto); }
  void CursorDeEspera(bool activo) override { espera = activo; }
  void ActivarTransferencias(bool a) override { activas = a; }
  void Cerrar() override {
    ++cierres;
    visible = false;
    if (alCerrar) alCerrar();
  }
  bool ExisteVentana(std::uint32_t handle) override {
    consultadas.push_back(handle);
    return existe;
  }
  void Acoplar(std::uint32_t handle) override { acopladas.push_back(handle); }
  void AyudaContenido() override { Ayuda("Contenido"); }
  void AyudaTema(int contexto) override { Ayuda("Tema " + std::to_string(contexto)); }
  bool Visible() const override { return visible; }
  void AbrirDatosAnteriores() override { ++datosAnteriores; }

 private:
  void Ayuda(const std::string& llamada) {
    ayuda.push_back(llamada);
    if (fallaLaAyuda) throw std::runtime_error("No se encuentra el archivo de ayuda '/x/SAGA.chm'");
  }
};

}  // namespace pontexa::app::prueba
