#pragma once

// The Win32 program whole, for its entry points: the shipped one (main.cpp)
// and the tests' build (tests/app/win32).

#include <optional>

#include "app/arranque.h"
#include "app/win32/acoplamiento.h"

namespace pontexa::app {

// What the Win32 program takes besides its command line; left empty, what
// the shipped program does.
struct OpcionesWin32 {
  OpcionesDelPrograma programa;
  // How to dock; empty: a pop-up over the parent under Wine, a real child
  // elsewhere.
  std::optional<Acoplamiento::Modo> acople;
};

// Runs the dialog with the command line main got (read again from the
// system as UTF-16) until it closes, and returns the exit code.
int EjecutarPrograma(int argc, char** argv, OpcionesWin32 opciones = {});

}  // namespace pontexa::app
