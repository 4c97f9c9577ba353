#include "tables/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/dbf_fixture.h"
#include "tables/table_replacement.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pontexa::tables {
namespace {

using test_support::DbfFixture;
using test_support::TempFolder;

class TableOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFixture grupos;
    grupos.fields = {{"ABREV", 'C', 10}, {"IDSAGA", 'C', 20}};
    grupos.rows = {{"1A", "g-1"}, {"1B", "g-2"}, {"1A", "g-3"}, {"", "g-4"}, {"1a", "g-5"}};
    grupos.WriteTo(folder / "Grupost.Dbf");
  }
  TempFolder folder;
};

TEST_F(TableOperations, WalkMeetsRecordsInFileOrder) {
  Table table(folder.Path(), "GRUPOST");
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(table.Eof());
  table.Open();
  EXPECT_TRUE(table.Active());
  EXPECT_FALSE(table.Eof());  // on the first record at once
  std::string ids;
  for (table.First(); !table.Eof(); table.Next()) ids += table.FieldByName("idsaga").AsString() + ";";
  EXPECT_EQ(ids, "g-1;g-2;g-3;g-4;g-5;");
  table.Next();  // past the end stays at the end
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.FieldByName("ABREV").Name(), "ABREV");
}

TEST_F(TableOperations, OpeningAnOpenTableKeepsItsRecord) {
  Table table(folder.Path(), "GRUPOST");
  table.Open();
  table.Next();
  table.Next();
  table.Open();
  EXPECT_EQ(table.FieldByName("IDSAGA").AsString(), "g-3");
  table.Close();
  table.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_THROW(table.First(), TableError);
  table.Open();
  EXPECT_EQ(table.FieldByName("IDSAGA").AsString(), "g-1");
}

TEST_F(TableOperations, LocateIsTheFirstExactMatch) {
  Table table(folder.Path(), "GRUPOST");
  table.Open();
  struct Case {
    std::string key;
    bool found;
    std::string id;
  };
  const Case cases[] = {{"1A", true, "g-1"}, {"1a", true, "g-5"}, {" 1A", false, ""}, {"1A ", false, ""},
                        {"", true, "g-4"},   {"1B", true, "g-2"}, {"9Z", false, ""}};
  for (int round = 0; round < 2; ++round) {  // the second round is served by the index
    for (const Case& c : cases) {
      SCOPED_TRACE("'" + c.key + "'");
      EXPECT_EQ(table.Locate("ABREV", c.key), c.found);
      EXPECT_EQ(table.Eof(), !c.found);
      if (c.found) {
        EXPECT_EQ(table.FieldByName("IDSAGA").AsString(), c.id);
      }
    }
  }
  // The walk goes on from the match.
  ASSERT_TRUE(table.Locate("ABREV", "1B"));
  table.Next();
  EXPECT_EQ(table.FieldByName("IDSAGA").AsString(), "g-3");
}

TEST_F(TableOperations, LocateOnAnEmptyTableFindsNothing) {
  DbfFixture empty;
  empty.fields = {{"ABREV", 'C', 10}};
  empty.WriteTo(folder / "AULAT.DBF");
  Table table(folder.Path(), "AULAT");
  table.Open();
  EXPECT_TRUE(table.Eof());
  table.First();
  EXPECT_TRUE(table.Eof());
  EXPECT_FALSE(table.Locate("ABREV", ""));
  EXPECT_EQ(table.FieldByName("ABREV").AsString(), "");
}

TEST_F(TableOperations, LocateOverABrokenValueRaisesOnlyWhereTheWalkWould) {
  DbfFixture soluc;
  soluc.fields = {{"DIA", 'N', 2}};
  soluc.rows = {{"1"}, {"2"}, {"x"}, {"4"}};
  soluc.WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC");
  table.Open();
  EXPECT_TRUE(table.Locate("DIA", "2"));
  EXPECT_THROW(table.Locate("DIA", "4"), TableError);
  EXPECT_TRUE(table.Locate("DIA", "1"));
}

TEST_F(TableOperations, MissingFieldAndTableAreNamed) {
  Table table(folder.Path(), "GRUPOST");
  table.Open();
  try {
    table.FieldByName("AULA");
    FAIL();
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "Campo 'AULA' no encontrado en la tabla GRUPOST");
  }
  EXPECT_THROW(table.Locate("AULA", "x"), TableError);
  EXPECT_FALSE(table.HasField("AULA"));
  EXPECT_TRUE(table.HasField("abrev"));

  Table missing(folder.Path(), "SOLUC");
  try {
    missing.Open();
    FAIL();
  } catch (const TableError& error) {
    EXPECT_EQ(std::string(error.what()),
              "No existe la tabla SOLUC en la carpeta '" + folder.Path().string() + "'");
  }
}

TEST_F(TableOperations, SetFileReadsAnotherFile) {
  DbfFixture other;
  other.fields = {{"ABREV", 'C', 10}};
  other.rows = {{"Z9"}};
  other.WriteTo(folder / ".GRUPOST.DBF.nuevo");
  Table table(folder.Path(), "GRUPOST");
  table.SetFile(folder / ".GRUPOST.DBF.nuevo");
  table.Open();
  EXPECT_EQ(table.FieldByName("ABREV").AsString(), "Z9");
}

TEST_F(TableOperations, TwoOpenTablesOnOneFileExcludeEachOther) {
  Table first(folder.Path(), "GRUPOST");
  Table second(folder.Path(), "grupost");
  first.Open();
  try {
    second.Open();
    FAIL();
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "La tabla grupost está en uso por otro programa");
  }
  first.Close();
  second.Open();
  EXPECT_TRUE(second.Active());
}

// A dry run reads with shared access and keeps nothing open: a real
// transfer meanwhile checks, locks and replaces the table as if it were not
// there, and the dry run goes on reading what it read.
TEST_F(TableOperations, ADryRunReaderNeverStandsInTheWayOfATransfer) {
  Table dryRun(folder.Path(), "GRUPOST");
  dryRun.SetExclusive(false);
  dryRun.Open();
  Table otherDryRun(folder.Path(), "GRUPOST");
  otherDryRun.SetExclusive(false);
  otherDryRun.Open();

  // The export's check of the old table, then its switch.
  EXPECT_NO_THROW(RequireReplaceableTable(folder.Path(), "GRUPOST"));
  {
    TableReplacement replacement(folder.Path());
    DbfFixture fresh;
    fresh.fields = {{"ABREV", 'C', 10}, {"IDSAGA", 'C', 20}};
    fresh.rows = {{"3C", "g-9"}};
    fresh.WriteTo(replacement.StagingPath("GRUPOST"));
    EXPECT_NO_THROW(replacement.Commit());
  }
  // The import's reading.
  Table real(folder.Path(), "GRUPOST");
  real.Open();
  EXPECT_EQ(real.FieldByName("ABREV").AsString(), "3C");

  EXPECT_EQ(dryRun.RecordCount(), 5u);
  EXPECT_TRUE(dryRun.Locate("ABREV", "1B"));
  EXPECT_EQ(dryRun.FieldByName("IDSAGA").AsString(), "g-2");
  EXPECT_TRUE(dryRun.Active());
}

// ... nor is kept out by one: a real run reading the table meanwhile only
// reads it too.
TEST_F(TableOperations, ADryRunReaderReadsATableATransferHolds) {
  Table real(folder.Path(), "GRUPOST");
  EXPECT_TRUE(real.Exclusive());
  real.Open();
  Table dryRun(folder.Path(), "GRUPOST");
  dryRun.SetExclusive(false);
  EXPECT_FALSE(dryRun.Exclusive());
  dryRun.Open();
  EXPECT_EQ(dryRun.RecordCount(), 5u);
  EXPECT_TRUE(dryRun.Locate("ABREV", "1a"));
  EXPECT_EQ(dryRun.FieldByName("IDSAGA").AsString(), "g-5");
}

#ifndef _WIN32
// Another program (here a Python child holding flock) has the table open.
TEST_F(TableOperations, TableHeldByAnotherProgramDoesNotOpen) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  test_support::ProcessOptions options;
  options.keepInputOpen = true;
  // It says "ok" once it holds the lock, and lets go when its input ends.
  test_support::Process child({"/usr/bin/python3", "-c",
                               "import fcntl,sys; f=open(sys.argv[1],'rb'); fcntl.flock(f, fcntl.LOCK_EX); "
                               "print('ok', flush=True); sys.stdin.read()",
                               platform::Utf8(folder / "Grupost.Dbf")},
                              options);
  ASSERT_TRUE(child.WaitForOutput("ok\n")) << child.Error();
  Table table(folder.Path(), "GRUPOST");
  try {
    table.Open();
    ADD_FAILURE() << "opened a table another program holds";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "La tabla GRUPOST está en uso por otro programa");
  }
  Table dryRun(folder.Path(), "GRUPOST");  // a lock keeps out no passing reader
  dryRun.SetExclusive(false);
  dryRun.Open();
  EXPECT_EQ(dryRun.RecordCount(), 5u);
  child.CloseInput();
  EXPECT_EQ(child.Wait().exitCode, 0);
  table.Open();
  EXPECT_TRUE(table.Active());
}
#else
// A program that opens the table without sharing (as a spreadsheet does).
// Sharing modes belong to each handle, not to a process: a handle of this
// process meets the same refusal another program's would.
TEST_F(TableOperations, TableHeldOpenWithoutSharingDoesNotOpen) {
  HANDLE other = CreateFileW((folder / "Grupost.Dbf").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  Table table(folder.Path(), "GRUPOST");
  try {
    table.Open();
    ADD_FAILURE() << "opened a table held without sharing";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "La tabla GRUPOST está en uso por otro programa");
  }
  Table dryRun(folder.Path(), "GRUPOST");
  dryRun.SetExclusive(false);
  try {
    dryRun.Open();
    ADD_FAILURE() << "a dry run read a table held without sharing";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "La tabla GRUPOST está en uso por otro programa");
  }
  CloseHandle(other);
  table.Open();
  EXPECT_TRUE(table.Active());
  dryRun.Open();
  EXPECT_TRUE(dryRun.Active());
}
#endif

}  // namespace
}  // namespace pontexa::tables
