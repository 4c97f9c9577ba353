#include "platform/windows_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace pontexa::platform {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempFolder;

// Off Windows, C: stands for a folder the environment names.
#ifndef _WIN32
TEST(WindowsDrive, DriveCComesFromTheEnvironmentInOrder) {
  ScopedEnv home("HOME", "/home/ana");
  {
    ScopedEnv unidad("PONTEXA_UNIDAD_C", "/srv/unidad");
    ScopedEnv wine("WINEPREFIX", "/opt/wine");
    EXPECT_EQ(DriveCRoot(), fs::path("/srv/unidad"));
  }
  {
    ScopedEnv unidad("PONTEXA_UNIDAD_C", std::nullopt);
    ScopedEnv wine("WINEPREFIX", "/opt/wine");
    EXPECT_EQ(DriveCRoot(), fs::path("/opt/wine/drive_c"));
  }
  {
    ScopedEnv unidad("PONTEXA_UNIDAD_C", "");
    ScopedEnv wine("WINEPREFIX", std::nullopt);
    EXPECT_EQ(DriveCRoot(), fs::path("/home/ana/.wine/drive_c"));
  }
}

TEST(WindowsDrive, WindowsPathsFindFoldersInAnyCase) {
  TempFolder drive;
  fs::create_directories(drive / "Qorda" / "SAGA");
  ScopedEnv unidad("PONTEXA_UNIDAD_C", Utf8(drive.Path()));
  EXPECT_EQ(MapWindowsPath("C:\\QORDA"), drive / "Qorda");
  EXPECT_EQ(MapWindowsPath("c:\\qorda\\saga"), drive / "Qorda" / "SAGA");
  EXPECT_EQ(MapWindowsPath("c:/qorda/saga/"), drive / "Qorda" / "SAGA");
  // What does not exist is named as written, and not created.
  EXPECT_EQ(MapWindowsPath("c:\\qorda\\nueva\\Sub"), drive / "Qorda" / "nueva" / "Sub");
  EXPECT_FALSE(fs::exists(drive / "Qorda" / "nueva"));
}
#endif

#ifdef _WIN32
TEST(WindowsDrive, OtherDrivesStayAsWritten) {
  EXPECT_EQ(Utf8(MapWindowsPath("D:\\Datos")), "D:\\Datos");
}
#endif

}  // namespace
}  // namespace pontexa::platform
