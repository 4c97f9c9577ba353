// Writes and lookups by a field taken once give what the same calls by name give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "intercambio/tablas.h"
#include "tables/dbf_fixture.h"
#include "tables/dbf_writer.h"
#include "tables/table.h"
#include "tables/text_index.h"

namespace pontexa::tables {
namespace {

using namespace std::chrono;

// A fixed header date, so the by-name and by-position writers produce comparable bytes.
constexpr year_month_day kDate{year{2024}, month{5}, day{1}};

// One record of each kind of value, through the by-name or the by-position calls.
std::string Filled(bool byPosition) {
  // Both passes make the same calls in the same order, so any difference in the bytes comes from
  // how fields are addressed.
  DbfWriter writer(intercambio::kAsigt, kDate);
  writer.Reserve(2);
  for (int record = 0; record < 2; ++record) {
    writer.Append();
    if (byPosition) {
      writer.SetString(writer.FieldIndex("casig"), "MATEMATICAS II");  // cut to 10
      writer.SetString(writer.FieldIndex("CPROF"), "AGF");
      // A comma decimal with surrounding spaces must be read the same way by either path.
      writer.SetString(writer.FieldIndex("HORAS"), " 2,5 ");            // numeric from text
      writer.SetInteger(writer.FieldIndex("SESIONES"), 111);
      // The second record writes HORAS twice, so a later write by position is compared with the
      // same write by name.
      if (record == 1) writer.SetFloat(writer.FieldIndex("HORAS"), 1234.5);
    } else {
      writer.SetString("casig", "MATEMATICAS II");
      writer.SetString("CPROF", "AGF");
      writer.SetString("HORAS", " 2,5 ");
      writer.SetInteger("SESIONES", 111);
      if (record == 1) writer.SetFloat("HORAS", 1234.5);
    }
    writer.Post();
  }
  return writer.Bytes();
}

TEST(DbfWriterByPosition, WritesTheSameBytesAsByName) {
  EXPECT_EQ(Filled(true), Filled(false));
  DbfWriter writer(intercambio::kProft, kDate);
  writer.Append();
  // A negative integer and an empty string cover the sign and the all-blank field.
  writer.SetInteger(writer.FieldIndex("DNI"), -42);
  writer.SetString(writer.FieldIndex("ABREV"), "");
  writer.Post();
  DbfWriter same(intercambio::kProft, kDate);
  same.Append();
  same.SetInteger("DNI", -42);
  same.SetString("ABREV", "");
  same.Post();
  EXPECT_EQ(writer.Bytes(), same.Bytes());
}

TEST(DbfWriterByPosition, StreamedFileHoldsTheBytes) {
  test_support::TempFolder folder;
  DbfWriter writer(intercambio::kAsigt, kDate);
  for (int i = 0; i < 3; ++i) {
    writer.Append();
    writer.SetString(writer.FieldIndex("CGRUP"), "G" + std::to_string(i));
    writer.Post();
  }
  // With no StreamTo, WriteTo writes the whole table at once, and the file must equal Bytes.
  writer.WriteTo(folder / "ASIGT.DBF");
  EXPECT_EQ(test_support::ReadBytes(folder / "ASIGT.DBF"), writer.Bytes());
}

// A table sent to its file as it is made: the same bytes as one kept whole,
// and a wrong number of records is refused rather than written.
TEST(DbfWriterStreamed, WritesTheBytesOfATableKeptWhole) {
  test_support::TempFolder folder;
  constexpr std::size_t kRecords = 1500;  // several blocks
  DbfWriter whole(intercambio::kAsigt, kDate);
  DbfWriter streamed(intercambio::kAsigt, kDate);
  streamed.StreamTo(folder / "ASIGT.DBF", kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) {
    // Both writers get identical calls, record by record.
    for (DbfWriter* writer : {&whole, &streamed}) {
      writer->Append();
      writer->SetString(writer->FieldIndex("CGRUP"), "G" + std::to_string(i));
      writer->SetFloat(writer->FieldIndex("HORAS"), 0.5 * static_cast<double>(i));
      writer->Post();
    }
  }
  EXPECT_EQ(streamed.RecordCount(), kRecords);
  // Once a writer streams, Bytes is refused.
  EXPECT_THROW((void)streamed.Bytes(), TableError);
  // WriteTo must name the file given to StreamTo; another path throws and creates nothing.
  EXPECT_THROW(streamed.WriteTo(folder / "OTRA.DBF"), TableError);
  // The announced count was reached, so the file is completed at its own path.
  streamed.WriteTo(folder / "ASIGT.DBF");
  EXPECT_EQ(test_support::ReadBytes(folder / "ASIGT.DBF"), whole.Bytes());
  EXPECT_FALSE(std::filesystem::exists(folder / "OTRA.DBF"));
}

TEST(DbfWriterStreamed, AnotherNumberOfRecordsThanAnnouncedIsAnError) {
  test_support::TempFolder folder;
  {
    DbfWriter fewer(intercambio::kGrupost, kDate);
    fewer.StreamTo(folder / "MENOS.DBF", 2);
    fewer.Append();
    fewer.Post();
    // With fewer records than announced, WriteTo refuses to complete the file.
    EXPECT_THROW(fewer.WriteTo(folder / "MENOS.DBF"), TableError);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "MENOS.DBF"));  // never completed, so removed
  DbfWriter more(intercambio::kGrupost, kDate);
  more.StreamTo(folder / "MAS.DBF", 1);
  more.Append();
  more.Post();
  more.Append();
  // Append still succeeds, but this Post would exceed the one announced record, so it throws.
  EXPECT_THROW(more.Post(), TableError);
  DbfWriter started(intercambio::kGrupost, kDate);
  started.Append();
  // StreamTo must come before the first Append.
  EXPECT_THROW(started.StreamTo(folder / "TARDE.DBF", 1), TableError);
}

TEST(DbfWriterByPosition, UnknownNamesAndPositionsAndWritesOutsideARecordAreErrors) {
  DbfWriter writer(intercambio::kAulat, kDate);
  EXPECT_THROW((void)writer.FieldIndex("NOPE"), TableError);
  writer.Append();
  // The field count is one past the last valid position.
  EXPECT_THROW(writer.SetString(intercambio::kAulat.fields.size(), "x"), TableError);
  EXPECT_THROW(writer.SetFloat(99, 1.0), TableError);
  writer.Post();
  // After Post no record is open, so even a valid position is refused.
  EXPECT_THROW(writer.SetString(std::size_t{0}, "x"), TableError);
}

TEST(TableLocateByField, FindsWhatLocateByNameFinds) {
  test_support::TempFolder folder;
  test_support::DbfFixture grupos;
  grupos.fields = {{"ABREV", 'C', 10}, {"IDSAGA", 'C', 20}};
  // IDSAGA g-1 appears twice, so a lookup must find 1A, the first.
  grupos.rows = {{"1A", "g-1"}, {"1B", "g-2"}, {"1C", "g-1"}};
  grupos.WriteTo(folder / "GRUPOST.DBF");
  Table table(folder.Path(), "GRUPOST");
  table.Open();
  // Taken once, these handles read whatever record the table stands on.
  const Field id = table.FieldByName("IDSAGA");
  const Field abrev = table.FieldByName("ABREV");
  // Keys include one that is absent, an empty one and one differing only in case.
  for (const std::string key : {"g-1", "g-2", "g-3", "", "G-1"}) {
    SCOPED_TRACE(key);
    const bool byName = table.Locate("IDSAGA", key);
    const std::string foundByName = byName ? abrev.AsString() : "";
    // The by-field lookup must agree with the by-name one and leave the table on the same record.
    EXPECT_EQ(table.Locate(id, key), byName);
    EXPECT_EQ(table.Eof(), !byName);
    if (byName) {
      EXPECT_EQ(abrev.AsString(), foundByName);
    }
  }
  EXPECT_EQ(abrev.AsString(), "1C");  // a failed lookup stands on the last record

  Table other(folder.Path(), "GRUPOST");
  EXPECT_THROW(other.Locate(id, "g-1"), TableError);  // closed
  table.Close();
  other.Open();
  // Even with the same file open, a Field taken from another Table object is refused.
  EXPECT_THROW(other.Locate(id, "g-1"), TableError);  // a field of another table
}

}  // namespace
}  // namespace pontexa::tables

namespace pontexa::tables {
namespace {

TEST(TextIndex, KeepsTheFirstPositionOfEachTextShortOrLong) {
  TextIndex index;  // starts small: every insertion below makes it grow
  const std::string longText(40, 'x');
  constexpr std::uint32_t kMany = 20000;
  // Each new text returns true.
  for (std::uint32_t i = 0; i < kMany; ++i) EXPECT_TRUE(index.Insert("S" + std::to_string(i), i));
  EXPECT_TRUE(index.Insert("", kMany));
  EXPECT_TRUE(index.Insert(longText, kMany + 1));
  EXPECT_TRUE(index.Insert(longText + "y", kMany + 2));
  EXPECT_FALSE(index.Insert("S7", 99));  // a later record never replaces the first
  EXPECT_FALSE(index.Insert(longText, 99));
  // The refused duplicates are not counted: 20000 numbered texts plus the empty one and the two
  // long ones.
  EXPECT_EQ(index.Size(), kMany + 3);
  for (std::uint32_t i = 0; i < kMany; i += 997) EXPECT_EQ(index.Find("S" + std::to_string(i)), i);
  EXPECT_EQ(index.Find(""), kMany);
  EXPECT_EQ(index.Find(longText), kMany + 1);
  EXPECT_EQ(index.Find(longText + "y"), kMany + 2);
  // Lookups are exact: other case, a trailing space, a prefix, a number past the last one and long
  // texts of other lengths all miss.
  for (const std::string& missing : std::vector<std::string>{"s7", "S7 ", "S", "S20000", std::string(15, 'x'),
                                                              std::string(41, 'x')})
    EXPECT_EQ(index.Find(missing), std::nullopt) << missing;
}

TEST(TextIndex, NumbersTextsInTheOrderTheyFirstCome) {
  TextIndex index;
  const std::string longText(30, 'z');
  struct Step {
    std::string text;
    std::size_t number;
  };
  // Number gives each new text the next number from 0 and repeats the old one for a text already
  // seen; other case or a trailing space makes a new text.
  const std::vector<Step> steps = {{"1ESOA", 0}, {longText, 1}, {"", 2},      {"1ESOA", 0},
                                   {"1esoa", 3}, {longText, 1}, {"1ESOA ", 4}, {"", 2}};
  for (const Step& step : steps) EXPECT_EQ(index.Number(step.text), step.number) << step.text;
  // The eight steps hold five distinct texts.
  EXPECT_EQ(index.Size(), 5u);
  // Find sees texts that were numbered by Number.
  EXPECT_EQ(index.Find("1esoa"), 3u);
  // Past every growth, earlier numbers stay.
  for (std::size_t i = 0; i < 5000; ++i) ASSERT_EQ(index.Number("P" + std::to_string(i)), i + 5);
  EXPECT_EQ(index.Number(longText), 1u);
  EXPECT_EQ(index.Number("P4999"), 5004u);
}

}  // namespace
}  // namespace pontexa::tables
