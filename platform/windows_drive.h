#pragma once

// Where the Windows paths the system names ("C:\QORDA", "c:\qorda\saga")
// live: on Windows drive C itself, elsewhere a folder that stands for it.

#include <filesystem>
#include <string_view>

namespace pontexa::platform {

// The folder that stands for "C:\": on Windows C:\ itself; elsewhere
// $PONTEXA_UNIDAD_C, else $WINEPREFIX/drive_c, else ~/.wine/drive_c.
std::filesystem::path DriveCRoot();

// A Windows path on drive C ("c:\qorda\saga") mapped onto DriveCRoot(). Each
// component that exists is found without regard to letter case; components
// that do not exist are appended as written. Nothing is created.
std::filesystem::path MapWindowsPath(std::string_view windowsPath);

}  // namespace pontexa::platform
