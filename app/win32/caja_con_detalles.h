#pragma once

// A message box with one button that carries details, folded until the user
// asks for them: a task dialog with expandable information where the
// system's common controls offer one (version 6, which the program's
// manifest asks for), else a message box whose "Detalles..." button opens
// the same text in a window of its own, which also takes a report too long
// for a task dialog.

#include <windows.h>

#include <string>

namespace pontexa::app {

struct CajaConDetalles {
  HWND dueno = nullptr;  // none: a box of its own on the task bar
  std::wstring titulo, texto, detalles;
  // False: the message box and its window even where a task dialog exists.
  bool dialogoDeTareas = true;
};

// Returns once the box is confirmed.
void MostrarCajaConDetalles(const CajaConDetalles& caja);

// A box with one button and no details, its text broken into lines already
// (PartirEnLineas): a task dialog as wide as the widest line, so that it
// breaks none (a message box keeps a narrow width of its own, and breaks a
// long line inside a path), else a message box. Returns once confirmed.
void MostrarCaja(HWND dueno, const std::wstring& titulo, const std::wstring& texto, bool error);

}  // namespace pontexa::app
