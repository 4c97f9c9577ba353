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
  std::wstring titulo, texto, nota, detalles;
};

// Returns once the box is confirmed.
void MostrarCajaConDetalles(const CajaConDetalles& caja);

// A box with one button and no details, its text broken into lines already
// (PartirEnLineas): a task dialog as wide as the widest line, so that it
// breaks none (a message box keeps a narrow width of its own, and breaks a
// long line inside a path), else a message box. Returns once confirmed.
void MostrarCaja(HWND dueno, const std::wstring& titulo, const std::wstring& texto, bool error);

// A question with two answers, `accion` and "Cancelar" (the default, also
// Escape), its text broken into lines already; true for `accion`.
bool Preguntar(HWND dueno, const std::wstring& titulo, const std::wstring& texto, const std::wstring& accion);

}  // namespace pontexa::app
