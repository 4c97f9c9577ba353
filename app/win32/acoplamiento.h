#pragma once

// How the dialog lives inside the window Mirvane gives it (docking), frameless
// and placed in that window's client area.
//
// On Windows it is a real child window of it. Under Wine a child window of
// another process's window is never painted (its area stays empty, black
// after a resize), so there the dialog is a pop-up owned by that window, laid
// over its client area and kept there: it moves with the parent, hides and
// shows with it, and closes when the parent goes, as a child would. Owned, it
// stays above the parent and has no task-bar entry of its own. Wine 8 raises
// none of the window events (location change, show, hide, destroy) that an
// event hook could follow, so the pop-up looks at its parent a few times a
// second instead.

#include <windows.h>

#include "app/aplicacion.h"

namespace pontexa::app {

class Acoplamiento {
 public:
  enum class Modo { Hija, Sobrepuesta };

  // Docks `dialogo` (hidden, frameless from now on) into `anfitriona`.
  Acoplamiento(HWND dialogo, HWND anfitriona, Modo modo);
  ~Acoplamiento();
  Acoplamiento(const Acoplamiento&) = delete;
  Acoplamiento& operator=(const Acoplamiento&) = delete;

  // Centres the dialog in the parent's client area (never above or left of
  // it), where it then stays as the parent moves.
  void Centrar();
  Modo ModoDeAcople() const { return modo_; }
  // Mirvane's window.
  HWND Anfitriona() const { return anfitriona_; }

 private:
  static void CALLBACK AlVencerElPlazo(HWND ventana, UINT mensaje, UINT_PTR id, DWORD momento);
  // Keeps the pop-up where, and as, a child would be.
  void Seguir();
  // Puts the dialog at desplazamiento_ within the parent's client area.
  void Colocar();

  HWND dialogo_;
  HWND anfitriona_;
  Modo modo_;
  Desplazamiento desplazamiento_{0, 0};
  // Hidden with the parent (hidden or minimized): shown again with it.
  bool ocultaConLaAnfitriona_ = false;
  UINT_PTR plazo_ = 0;
};

}  // namespace pontexa::app
