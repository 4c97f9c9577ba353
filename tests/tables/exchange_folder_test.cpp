/*
 * Checks how Windows-style paths become real folders: where drive C lies off Windows, how each
 * path component is matched in any letter case against what exists, that the exchange folder is
 * QORDA on drive C and is never created, and how table files are found by name with or without
 * extension. ScopedEnv sets or clears an environment variable for one block, and TempFolder gives
 * each test a folder to point drive C at.
 */
#include "tables/exchange_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace pontexa::tables {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempFolder;

// Off Windows, C: stands for a folder the environment names.
#ifndef _WIN32
TEST(ExchangeFolder, DriveCComesFromTheEnvironmentInOrder) {
  // HOME is set for all three blocks; only the third falls back to it.
  ScopedEnv home("HOME", "/home/ana");
  {
    // The dedicated variable wins even when WINEPREFIX is also set.
    ScopedEnv unidad("PONTEXA_UNIDAD_C", "/srv/unidad");
    ScopedEnv wine("WINEPREFIX", "/opt/wine");
    EXPECT_EQ(DriveCRoot(), fs::path("/srv/unidad"));
  }
  {
    // With it unset, drive_c under WINEPREFIX is used.
    ScopedEnv unidad("PONTEXA_UNIDAD_C", std::nullopt);
    ScopedEnv wine("WINEPREFIX", "/opt/wine");
    EXPECT_EQ(DriveCRoot(), fs::path("/opt/wine/drive_c"));
  }
  {
    // An empty value counts as unset, and with no WINEPREFIX the .wine folder under HOME is used.
    ScopedEnv unidad("PONTEXA_UNIDAD_C", "");
    ScopedEnv wine("WINEPREFIX", std::nullopt);
    EXPECT_EQ(DriveCRoot(), fs::path("/home/ana/.wine/drive_c"));
  }
}

TEST(ExchangeFolder, WindowsPathsFindFoldersInAnyCase) {
  TempFolder drive;
  // The folders exist in mixed case, so the lookups below must ignore case.
  fs::create_directories(drive / "Qorda" / "SAGA");
  ScopedEnv unidad("PONTEXA_UNIDAD_C", platform::Utf8(drive.Path()));
  EXPECT_EQ(ExchangeFolder(), drive / "Qorda");
  // Drive letter, separators and case are normalised, and the result is spelled as on disk.
  EXPECT_EQ(MapWindowsPath("C:\\QORDA"), drive / "Qorda");
  EXPECT_EQ(MapWindowsPath("c:\\qorda\\saga"), drive / "Qorda" / "SAGA");
  // Forward slashes and a trailing separator give the same folder.
  EXPECT_EQ(MapWindowsPath("c:/qorda/saga/"), drive / "Qorda" / "SAGA");
  // What does not exist is named as written, and not created.
  EXPECT_EQ(MapWindowsPath("c:\\qorda\\nueva\\Sub"), drive / "Qorda" / "nueva" / "Sub");
  EXPECT_FALSE(fs::exists(drive / "Qorda" / "nueva"));
}

TEST(ExchangeFolder, FolderIsNeverCreated) {
  TempFolder drive;
  ScopedEnv unidad("PONTEXA_UNIDAD_C", platform::Utf8(drive.Path()));
  // With no such folder on disk, the name is spelled QORDA.
  EXPECT_EQ(ExchangeFolder(), drive / "QORDA");
  EXPECT_FALSE(fs::exists(drive / "QORDA"));
}
#endif

#ifdef _WIN32
TEST(ExchangeFolder, IsTheRealQordaOfDriveC) {
  EXPECT_EQ(platform::Utf8(ExchangeFolder()), "C:\\QORDA");
  // On Windows the path is kept as written, for any drive.
  EXPECT_EQ(platform::Utf8(MapWindowsPath("D:\\Datos")), "D:\\Datos");
}
#endif

TEST(ExchangeFolder, TableFilesAreFoundInAnyCase) {
  TempFolder folder;
  test_support::WriteBytes(folder / "soluc.dbf", "x");
  test_support::WriteBytes(folder / "Proft.DBF", "x");
  test_support::WriteBytes(folder / "AULAT.DBF.bak", "x");
  // The table name gets .DBF added when it lacks one and is matched in any case.
  EXPECT_EQ(FindTableFile(folder.Path(), "SOLUC"), folder / "soluc.dbf");
  EXPECT_EQ(FindTableFile(folder.Path(), "proft"), folder / "Proft.DBF");
  // A name already ending in .DBF gets no second extension.
  EXPECT_EQ(FindTableFile(folder.Path(), "PROFT.DBF"), folder / "Proft.DBF");
  // Only the exact file name counts, so AULAT.DBF.bak is not AULAT.
  EXPECT_FALSE(FindTableFile(folder.Path(), "AULAT"));
  // A folder that does not exist gives no result, not an error.
  EXPECT_FALSE(FindTableFile(folder / "falta", "SOLUC"));
}

TEST(ExchangeFolder, ExactSpellingWins) {
#ifdef _WIN32
  GTEST_SKIP() << "two spellings of one name cannot live side by side on Windows";
#endif
  TempFolder folder;
  test_support::WriteBytes(folder / "soluc.dbf", "x");
  test_support::WriteBytes(folder / "SOLUC.DBF", "x");
  // When one spelling matches exactly, that file is returned.
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "SOLUC.DBF"), folder / "SOLUC.DBF");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "soluc.dbf"), folder / "soluc.dbf");
  // Neither spelling exact: the same one every time.
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "Soluc.Dbf"), folder / "SOLUC.DBF");
}

TEST(ExchangeFolder, AccentedNamesMatchIgnoringCase) {
  TempFolder folder;
  test_support::WriteBytes(folder / "ÁREAS.DBF", "x");
  // Case folding covers accented UTF-8 letters, not only ASCII.
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "áreas.dbf"), folder / "ÁREAS.DBF");
}

}  // namespace
}  // namespace pontexa::tables
