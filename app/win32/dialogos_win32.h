#pragma once

// What the Win32 view's own dialogs share (the final message, the window
// "Datos anteriores"): a modal dialog made without a resource, its controls
// made by the dialog itself; the system's message font; and a place over a
// window, whole within its screen's work area.

#include <windows.h>

#include <string>

namespace pontexa::app {

// A modal dialog of the system's dialog class (#32770: Tab, Enter and
// Escape as in any dialog) titled `titulo`, with no controls of its own:
// `procedimiento` makes them on WM_INITDIALOG, where `datos` is its lParam.
// Disables `dueno` (none: a window of its own on the task bar) while it runs;
// returns what EndDialog was given.
INT_PTR DialogoModal(HWND dueno, const std::wstring& titulo, DWORD estilo, DLGPROC procedimiento, LPARAM datos);

// The font the system's message boxes use; the caller deletes it.
HFONT CrearFuenteDeMensajes();
// A fixed-pitch font, so that a report's indented lists line up; the caller
// deletes it.
HFONT CrearFuenteFija();

// The size `texto` takes in `fuente` (lines at '\n', tabs expanded).
SIZE MedirTexto(HFONT fuente, const std::wstring& texto);

// The work area (the screen less the task bar) of the screen that shows
// most of `zona`.
RECT AreaDeTrabajo(const RECT& zona);

// Moves `ventana` so that it lies centred over `sobre` (screen coordinates),
// else where it stands, and whole within the work area of that screen.
void ColocarSobre(HWND ventana, const RECT& sobre);

// `texto` with Windows' line ends, as an edit control wants them.
std::wstring ConFinesDeLineaDeWindows(const std::wstring& texto);

// A child control of a dialog: its class, text, style, id and place, in
// `fuente`.
HWND CrearControl(HWND dialogo, const wchar_t* clase, const std::wstring& texto, DWORD estilo, int id,
                  const RECT& lugar, HFONT fuente, DWORD extendido = 0);

}  // namespace pontexa::app
