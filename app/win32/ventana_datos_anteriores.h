#pragma once

// The window "Datos anteriores" drawn with plain Win32: the kept transfers
// in a list view with their columns, the selected one's text below,
// "Deshacer" and "Cerrar". Its behaviour is app/datos_anteriores.h.

#include <windows.h>

#include <string>

#include "app/datos_anteriores.h"
#include "app/vista_datos_anteriores.h"

namespace pontexa::app {

class VentanaDatosAnteriores : public VistaDatosAnteriores {
 public:
  // Modal to `dueno` and centred over it (none: on its own, centred on the
  // screen).
  VentanaDatosAnteriores(HWND dueno, EntornoDeCopias entorno = {});
  ~VentanaDatosAnteriores() override;
  VentanaDatosAnteriores(const VentanaDatosAnteriores&) = delete;
  VentanaDatosAnteriores& operator=(const VentanaDatosAnteriores&) = delete;

  // Shows the window until it is closed.
  void Ejecutar();

  // VistaDatosAnteriores.
  void MostrarLista(const std::string& explicacion, const std::vector<FilaDeCopia>& filas,
                    std::optional<std::size_t> seleccionada) override;
  void MostrarDetalle(const std::string& texto) override;
  void ActivarDeshacer(bool activo) override;
  bool Preguntar(const std::string& texto, const std::string& accion) override;
  void MostrarMensaje(const std::string& texto) override;
  void MostrarError(const std::string& texto) override;
  void CursorDeEspera(bool activo) override;

 private:
  static INT_PTR CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
  INT_PTR Procesar(UINT mensaje, WPARAM w, LPARAM l);
  void CrearControles();

  HWND dueno_;
  HWND ventana_ = nullptr;
  HWND explicacion_ = nullptr, lista_ = nullptr, detalle_ = nullptr, deshacer_ = nullptr;
  HFONT fuente_ = nullptr, fija_ = nullptr;
  bool llenando_ = false;
  bool espera_ = false;
  DatosAnteriores logica_;
};

}  // namespace pontexa::app
