/*
 * Works out the status file and the file dialog's start folder, using platform helpers for
 * case-insensitive lookup and drive mapping.
 */
#include "app/arranque.h"

#include "app/aplicacion.h"
#include "platform/names_ignoring_case.h"
#include "platform/windows_drive.h"

namespace pontexa::app {

std::filesystem::path ArchivoDeEstadoEn(const std::filesystem::path& carpetaPrograma) {
  if (const auto existente = platform::FindIgnoringCase(carpetaPrograma, "Mirvane.ini")) return *existente;
  return carpetaPrograma / "Mirvane.ini";
}

std::filesystem::path CarpetaInicialDelDialogo() { return platform::MapWindowsPath(kCarpetaInicial); }

}  // namespace pontexa::app
