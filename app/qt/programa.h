#pragma once

// The Qt program whole, for its entry points: the shipped one (main.cpp) and
// the tests' build (tests/app/qt).

#include "app/arranque.h"

namespace pontexa::app {

// Runs the dialog with the command line main got (Qt takes its own options
// out of it) until it closes, and returns the exit code. Qt keeps `argc` by
// reference, so it must be main's own.
int EjecutarPrograma(int& argc, char** argv, OpcionesDelPrograma opciones = {});

}  // namespace pontexa::app
