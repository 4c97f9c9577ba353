#pragma once

// Names the whole program shares, whichever view draws it.

#include <algorithm>

namespace pontexa::app {

// The application's title: its task-bar entry and the caption of every
// message box.
inline constexpr const char* kTituloAplicacion = "Pontexa";
// The help file, looked up beside the executable.
inline constexpr const char* kArchivoAyuda = "SAGA.chm";
// The folder the file dialog opens in, as Mirvane's users know it.
inline constexpr const char* kCarpetaInicial = "c:\\qorda\\saga";

// The one parameter that opens only the window "Datos anteriores" (the
// Start menu's and the desktop's entry): one parameter, so never Mirvane's
// call, which always has two (a direction and a window); a word no direction
// has and no window handle can be (no hexadecimal number starts with "-").
// Like any parameter count but two it is the interactive mode: nothing
// docked, no transfer run, no status written.
inline constexpr const char* kParametroDatosAnteriores = "--datos-anteriores";

// The dialog's client area, in pixels.
inline constexpr int kAnchoDialogo = 632;
inline constexpr int kAltoDialogo = 266;

// The bottom band's button "Datos anteriores" (in Draw3D1), right of
// "&Salir" on its line, in pixels relative to the band.
struct Lugar {
  int x, y, ancho, alto;
};
inline constexpr Lugar kBotonDatosAnteriores = {360, 32, 121, 25};

// Where a window of the given size goes, centred in an area (the screen, or
// the client area of the window it is docked into), as an offset from the
// area's top left corner. Never above or left of the area, so a window larger
// than its area keeps its top left corner, and with it the caption and the
// first controls, in view.
struct Desplazamiento {
  int x;
  int y;
  friend bool operator==(const Desplazamiento&, const Desplazamiento&) = default;
};
constexpr Desplazamiento Centrado(int anchoArea, int altoArea, int ancho, int alto) {
  return {std::max(0, (anchoArea - ancho) / 2), std::max(0, (altoArea - alto) / 2)};
}

}  // namespace pontexa::app
