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

// The dialog's client area, in pixels.
inline constexpr int kAnchoDialogo = 632;
inline constexpr int kAltoDialogo = 266;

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
