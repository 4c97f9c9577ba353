#include "platform/names_ignoring_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace pontexa::platform {
namespace {

using test_support::TempFolder;

TEST(NamesIgnoringCase, ExactSpellingWins) {
#ifdef _WIN32
  GTEST_SKIP() << "two spellings of one name cannot live side by side on Windows";
#endif
  TempFolder folder;
  test_support::WriteBytes(folder / "soluc.dbf", "x");
  test_support::WriteBytes(folder / "SOLUC.DBF", "x");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "SOLUC.DBF"), folder / "SOLUC.DBF");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "soluc.dbf"), folder / "soluc.dbf");
  // Neither spelling exact: the same one every time.
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "Soluc.Dbf"), folder / "SOLUC.DBF");
  EXPECT_EQ(AllSpellings(folder.Path(), "Soluc.Dbf"),
            (std::vector<std::filesystem::path>{folder / "SOLUC.DBF", folder / "soluc.dbf"}));
}

TEST(NamesIgnoringCase, AccentedNamesMatchIgnoringCase) {
  TempFolder folder;
  test_support::WriteBytes(folder / "ÁREAS.DBF", "x");
  EXPECT_EQ(FindIgnoringCase(folder.Path(), "áreas.dbf"), folder / "ÁREAS.DBF");
}

TEST(NamesIgnoringCase, OnlyTheNameItselfInAnyCase) {
  TempFolder folder;
  test_support::WriteBytes(folder / "Proft.DBF", "x");
  test_support::WriteBytes(folder / "PROFT.DBF.bak", "x");
  test_support::WriteBytes(folder / "PROFT.MDX", "x");
  EXPECT_EQ(AllSpellings(folder.Path(), "PROFT.DBF"), std::vector<std::filesystem::path>{folder / "Proft.DBF"});
  EXPECT_FALSE(FindIgnoringCase(folder.Path(), "PROFT"));
  EXPECT_FALSE(FindIgnoringCase(folder.Path(), ""));
  EXPECT_TRUE(AllSpellings(folder / "falta", "PROFT.DBF").empty());
  EXPECT_FALSE(FindIgnoringCase(folder / "falta", "PROFT.DBF"));
}

TEST(NamesIgnoringCase, LettersPairWithTheirOtherCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Mirvane.ini", "MIRVANE.INI", true},
      {"AÑO", "año", true},
      {"ÀÉÎÕÜÝÞ", "àéîõüýþ", true},
      {"ŠŒŽŸ", "šœžÿ", true},  // the capitals Windows-1252 keeps outside Latin-1
      {"ĄĆĘŁŃŚŹŻ", "ąćęłńśźż", true},
      {"×", "÷", false},  // signs, not letters
      {"ß", "SS", false},
      {"Ñ", "N", false},
      {"A", "B", false},
      {"[", "{", false},  // ASCII neighbours of the letters
      {"@", "`", false},
      {"PROFT", "PROFT.DBF", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(SameNameIgnoringCase(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace pontexa::platform
