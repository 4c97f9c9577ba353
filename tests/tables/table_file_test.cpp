#include "tables/table_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pontexa::tables {
namespace {

using test_support::TempFolder;

TEST(TableFile, TableFilesAreFoundInAnyCase) {
  TempFolder folder;
  test_support::WriteBytes(folder / "soluc.dbf", "x");
  test_support::WriteBytes(folder / "Proft.DBF", "x");
  test_support::WriteBytes(folder / "AULAT.DBF.bak", "x");
  EXPECT_EQ(FindTableFile(folder.Path(), "SOLUC"), folder / "soluc.dbf");
  EXPECT_EQ(FindTableFile(folder.Path(), "proft"), folder / "Proft.DBF");
  EXPECT_EQ(FindTableFile(folder.Path(), "PROFT.DBF"), folder / "Proft.DBF");
  EXPECT_FALSE(FindTableFile(folder.Path(), "AULAT"));
  EXPECT_FALSE(FindTableFile(folder / "falta", "SOLUC"));
}

}  // namespace
}  // namespace pontexa::tables
