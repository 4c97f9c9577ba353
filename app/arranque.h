#pragma once

// What both entry points (app/qt/main.cpp, app/win32/main.cpp) work out the
// same way before the form is built, and what a caller may choose instead.

#include <filesystem>

#include "app/vista.h"

namespace pontexa::app {

// What the program takes besides its command line. Left empty, each is what
// the shipped program uses; the tests' build of the dialog sets them.
struct OpcionesDelPrograma {
  // The status file; empty: ArchivoDeEstadoEn the executable's folder.
  std::filesystem::path archivoEstado;
  // The view the logic talks to; empty: the dialog itself.
  VistaDeLaLogica vista;
};

// Mirvane.ini in the executable's folder; an existing file of that name in
// another letter case is the one Mirvane reads, so it is used.
std::filesystem::path ArchivoDeEstadoEn(const std::filesystem::path& carpetaPrograma);

// Where the file dialog opens: c:\qorda\saga (off Windows, under the folder
// that stands for drive C).
std::filesystem::path CarpetaInicialDelDialogo();

}  // namespace pontexa::app
