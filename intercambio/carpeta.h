#pragma once

// Where Mirvane keeps its exchange folder.

#include <filesystem>

namespace pontexa::intercambio {

// "C:\QORDA", off Windows under the folder that stands for drive C
// (platform/windows_drive.h). It is never created; the callers check that
// it exists.
std::filesystem::path Carpeta();

}  // namespace pontexa::intercambio
