#include "platform/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

TEST(TemporaryFolder, IsPrivateAndGoesWithEverythingInIt) {
  fs::path made;
  {
    const TemporaryFolder first("pontexa-prueba-");
    const TemporaryFolder second("pontexa-prueba-");
    made = first.Path();
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_TRUE(fs::is_empty(first.Path()));
    test_support::WriteBytes(first.Path() / "ASIGT.DBF", "tabla");
  }
  EXPECT_FALSE(fs::exists(made));
}

#ifndef _WIN32  // TMPDIR is where POSIX looks; Windows asks the system
// A TMPDIR naming a folder that is not there: the user reads why in
// Spanish, not the library's English.
TEST(TemporaryFolder, AMissingSystemFolderIsSaidInSpanish) {
  test_support::TempFolder folder;
  const test_support::ScopedEnv missing("TMPDIR", (folder / "no existe").string());
  try {
    const TemporaryFolder scratch("pontexa-prueba-");
    FAIL() << "made in " << scratch.Path();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "No se encuentra la carpeta temporal del sistema: No existe el archivo o la carpeta");
  }
}
#endif

}  // namespace
}  // namespace pontexa::platform
