/*
 * Checks where the exchange folder is found. On POSIX it sits under the drive root named by
 * PONTEXA_UNIDAD_C, matching an existing Qorda folder in any case or else naming QORDA without
 * creating it. On Windows it is C:\QORDA.
 */
#include "intercambio/carpeta.h"

#include <gtest/gtest.h>

#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace pontexa::intercambio {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempFolder;

#ifndef _WIN32
TEST(ExchangeFolder, IsQordaInAnyCase) {
  TempFolder drive;
  fs::create_directories(drive / "Qorda" / "SAGA");
  ScopedEnv unidad("PONTEXA_UNIDAD_C", platform::Utf8(drive.Path()));
  EXPECT_EQ(Carpeta(), drive / "Qorda");
}

TEST(ExchangeFolder, FolderIsNeverCreated) {
  TempFolder drive;
  ScopedEnv unidad("PONTEXA_UNIDAD_C", platform::Utf8(drive.Path()));
  EXPECT_EQ(Carpeta(), drive / "QORDA");
  EXPECT_FALSE(fs::exists(drive / "QORDA"));
}
#endif

#ifdef _WIN32
TEST(ExchangeFolder, IsTheRealQordaOfDriveC) { EXPECT_EQ(platform::Utf8(Carpeta()), "C:\\QORDA"); }
#endif

}  // namespace
}  // namespace pontexa::intercambio
