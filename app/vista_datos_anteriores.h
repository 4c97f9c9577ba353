#pragma once

// What the logic of the window "Datos anteriores" (app/datos_anteriores.h)
// asks of a view: the Qt window on Linux, the Win32 one on Windows. The view
// draws the list and the text it is given, reports the selection and the
// button, and answers these requests; it decides nothing itself.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/copias_en_palabras.h"

namespace pontexa::app {

// The window's title.
inline constexpr const char* kTituloDatosAnteriores = "Datos anteriores";

class VistaDatosAnteriores {
 public:
  virtual ~VistaDatosAnteriores() = default;

  // The list, newest first, under what the window explains; `seleccionada`
  // selected and in view (nothing: no row), without reporting it back.
  virtual void MostrarLista(const std::string& explicacion, const std::vector<FilaDeCopia>& filas,
                            std::optional<std::size_t> seleccionada) = 0;
  // The text below the list: the selected entry, or why there is none.
  virtual void MostrarDetalle(const std::string& texto) = 0;
  virtual void ActivarDeshacer(bool activo) = 0;
  // A question with two answers, `accion` and "Cancelar", over the window;
  // true for `accion`. Cancelling (Escape, the close box) is "Cancelar".
  virtual bool Preguntar(const std::string& texto, const std::string& accion) = 0;
  // A box with one button over the window, returning once confirmed.
  virtual void MostrarMensaje(const std::string& texto) = 0;
  virtual void MostrarError(const std::string& texto) = 0;
  // The hourglass over the window, or back to normal.
  virtual void CursorDeEspera(bool activo) = 0;
};

}  // namespace pontexa::app
