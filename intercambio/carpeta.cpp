/*
 * Maps Mirvane's fixed Windows exchange folder through platform::MapWindowsPath.
 */
#include "intercambio/carpeta.h"

#include "platform/windows_drive.h"

namespace pontexa::intercambio {

std::filesystem::path Carpeta() { return platform::MapWindowsPath("C:\\QORDA"); }

}  // namespace pontexa::intercambio
