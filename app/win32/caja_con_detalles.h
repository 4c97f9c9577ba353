#pragma once

// The boxes of the Win32 view: the final message (its text, a note always
// in view, its details folded behind "Mostrar detalles"); a box with one
// button; and a question with two.

#include <windows.h>

#include <string>

namespace pontexa::app {

// The final message, the same box whichever direction ends: its text, the
// note below it, always in view, and its details folded until the user opens
// them, in a text that scrolls whatever their length; one answer, "Aceptar".
// It lies centred over `sobre` (the dialog, or Mirvane's window while the
// docked dialog is hidden; empty: over its owner, or the screen), whole
// within the screen's work area, also once its details are open.
struct CajaConDetalles {
  HWND dueno = nullptr;  // none: a box of its own on the task bar
  RECT sobre = {};
  std::string texto, nota, detalles;  // UTF-8; the text and the note are broken into lines here
};

// Returns once the box is confirmed.
void MostrarCajaConDetalles(const CajaConDetalles& caja);

// Every box has the program's name for its title, and its UTF-8 text broken
// into lines here, between words (PartirEnLineas), never inside a path.

// A box with one button and no details: a task dialog as wide as the widest
// line, so that it breaks none (a message box keeps a narrow width of its
// own, and breaks a long line inside a path), else a message box. Returns
// once confirmed.
void MostrarCaja(HWND dueno, const std::string& texto, bool error);

// A question with two answers, `accion` and "Cancelar" (the default, also
// Escape); true for `accion`.
bool Preguntar(HWND dueno, const std::string& texto, const std::string& accion);

}  // namespace pontexa::app
