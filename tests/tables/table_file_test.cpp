#include "tables/table_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pontexa::tables {
namespace {

using testing::TempFolder;

TEST(TableFile, TableFilesAreFoundInAnyCase) {
  TempFolder folder;
  testing::WriteBytes(folder / "soluc.dbf", "x");
  testing::WriteBytes(folder / "Proft.DBF", "x");
  testing::WriteBytes(folder / "AULAT.DBF.bak", "x");
  EXPECT_EQ(FindTableFile(folder.Path(), "SOLUC"), folder / "soluc.dbf");
  EXPECT_EQ(FindTableFile(folder.Path(), "proft"), folder / "Proft.DBF");
  EXPECT_EQ(FindTableFile(folder.Path(), "PROFT.DBF"), folder / "Proft.DBF");
  EXPECT_FALSE(FindTableFile(folder.Path(), "AULAT"));
  EXPECT_FALSE(FindTableFile(folder / "falta", "SOLUC"));
}

}  // namespace
}  // namespace pontexa::tables
