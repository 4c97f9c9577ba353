/*
 * Tests that Table reads dBase-family files built by DbfFixture: every flavour's field types,
 * deleted records, DOS code pages, numbers converted with the user's decimal separator, rounding
 * and range limits, and damaged files. Each test writes a fixture into a TempFolder, builds a
 * Table from the folder and a table name without extension, calls Open, then walks records with
 * First, Next and Eof and reads values through FieldByName. Failures must surface as TableError,
 * whose message names the table and, where one applies, the field and the record. The last test
 * damages fixture bytes thousands of times and requires every open to either succeed or throw
 * TableError.
 */
#include "tables/table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/temp_folder.h"
#include "tables/dbf_fixture.h"

namespace pontexa::tables {
namespace {

using test_support::DbfFixture;
using test_support::DbfFlavour;
using test_support::TempFolder;

// The settings carry the decimal separator used both when numbers are shown as text and when text
// is parsed; with ',' a stored 2.50 reads back as "2,5".
const text::RegionalSettings kSpanish{','};
const text::RegionalSettings kEnglish{'.'};

// A SOLUC as Mirvane writes it, in any flavour.
DbfFixture Soluc(DbfFlavour flavour) {
  DbfFixture fixture;
  fixture.flavour = flavour;
  // HORA is 5 wide with 2 decimals, so "3.00" fits; the second row leaves HORA, SESIONES and AULA
  // blank to exercise empty values.
  fixture.fields = {{"CODGRUPO", 'C', 10}, {"PROF", 'C', 10}, {"DIA", 'N', 2},
                    {"HORA", 'N', 5, 2}, {"SESIONES", 'N', 4, 1}, {"AULA", 'C', 8}};
  fixture.rows = {{"1A", "P01", "1", "3.00", "1.0", "A1"},
                  {"1B", "P02", "0", "", "", ""},
                  {"2A", "P01", "5", "2.50", "0.5", "LAB"}};
  return fixture;
}

// Moves the table's own cursor and leaves it at Eof, so a caller that reads a record afterwards
// must call First again.
std::vector<std::string> Column(Table& table, std::string_view field) {
  std::vector<std::string> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.FieldByName(field).AsString());
  return values;
}

// Each flavour of the parameterised suite gets a fresh folder, so the SOLUC.DBF written by one
// instance is never seen by another.
class TableReading : public ::testing::TestWithParam<DbfFlavour> {
 protected:
  TempFolder folder;
};

TEST_P(TableReading, ReadsSolucInEveryFlavour) {
  Soluc(GetParam()).WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC", kSpanish);
  table.Open();
  EXPECT_EQ(table.RecordCount(), 3u);
  EXPECT_EQ(Column(table, "CODGRUPO"), (std::vector<std::string>{"1A", "1B", "2A"}));
  // Numbers lose trailing zeros and take the Spanish separator: "3.00" gives "3", "2.50" gives
  // "2,5", and an empty field stays "".
  EXPECT_EQ(Column(table, "HORA"), (std::vector<std::string>{"3", "", "2,5"}));
  // Field lookup ignores case, so "aula" finds AULA.
  EXPECT_EQ(Column(table, "aula"), (std::vector<std::string>{"A1", "", "LAB"}));
  table.First();
  table.Next();
  // The second record holds "0" in DIA and nothing in HORA; an empty numeric field reads as 0
  // instead of throwing, unlike an empty character field.
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), 0);
  EXPECT_EQ(table.FieldByName("HORA").AsFloat(), 0.0);  // empty numeric
  table.Next();
  EXPECT_EQ(table.FieldByName("DIA").AsString(), "5");
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), 5);
  EXPECT_DOUBLE_EQ(table.FieldByName("SESIONES").AsFloat(), 0.5);
  // Record numbers count from 1: First and two calls to Next land on record 3.
  EXPECT_EQ(table.RecordNumber(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Flavours, TableReading,
                         ::testing::Values(DbfFlavour::DBase3, DbfFlavour::DBase4, DbfFlavour::DBase7,
                                           DbfFlavour::FoxPro2, DbfFlavour::VisualFoxPro));

TEST(TableRead, BinaryFieldsOfDBase7) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.flavour = DbfFlavour::DBase7;
  // Covers dBase 7's binary integer, double, autoincrement and timestamp types, plus a memo field.
  fixture.fields = {{"DIA", 'I', 4}, {"HORA", 'O', 8}, {"ID", '+', 4}, {"CUANDO", '@', 8}, {"NOTA", 'M', 10}};
  // The timestamp is 2460432 days times 86400000 ms plus 37815000 ms; 37815 seconds is 10 h 30 min
  // 15 s, which is why the expected text ends in 10:30:15.
  fixture.rows = {{test_support::DBase7Int32(3), test_support::DBase7Double(2.5), test_support::DBase7Int32(1),
                   test_support::DBase7Timestamp(2460432.0 * 86400000.0 + 37815000.0), "         1"},
                  {"", "", test_support::DBase7Int32(2), "", ""}};
  fixture.WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC", kSpanish);
  table.Open();
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), 3);
  EXPECT_EQ(table.FieldByName("HORA").AsString(), "2,5");
  EXPECT_EQ(table.FieldByName("ID").AsString(), "1");
  EXPECT_EQ(table.FieldByName("CUANDO").AsString(), "2024-05-01 10:30:15");
  // NOTA points at memo block 1, yet it reads as empty text.
  EXPECT_EQ(table.FieldByName("NOTA").AsString(), "");
  table.Next();
  // Blank binary fields in the second record read as "" and convert to 0.
  EXPECT_EQ(table.FieldByName("DIA").AsString(), "");
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), 0);
  EXPECT_EQ(table.FieldByName("HORA").AsFloat(), 0.0);
}

TEST(TableRead, VisualFoxProWithBacklinkNullFlagsAndBinaryNumbers) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.flavour = DbfFlavour::VisualFoxPro;
  // Adds Visual FoxPro's binary double with 2 decimals, currency, datetime, a 4-byte memo and the
  // system field _NullFlags.
  fixture.fields = {{"ASIG", 'C', 6}, {"DIA", 'I', 4}, {"HORA", 'B', 8, 2}, {"PRECIO", 'Y', 8},
                    {"CUANDO", 'T', 8}, {"NOTA", 'M', 4}, {"_NullFlags", '0', 1}};
  // CurrencyLE(15000) must read as "1.5", so the stored integer is divided by 10000; the double
  // 3.25 rounds to 3 for AsInteger.
  fixture.rows = {{"MAT", test_support::Int32LE(-2), test_support::DoubleLE(3.25), test_support::CurrencyLE(15000),
                   test_support::FoxDateTime(2460432, 37815000), test_support::Int32LE(7), "\x01"}};
  // The file is written in lower case and opened as "SOLUC".
  fixture.WriteTo(folder / "soluc.dbf");
  Table table(folder.Path(), "SOLUC", kEnglish);
  table.Open();
  EXPECT_EQ(table.FieldByName("ASIG").AsString(), "MAT");
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), -2);
  EXPECT_EQ(table.FieldByName("HORA").AsString(), "3.25");
  EXPECT_EQ(table.FieldByName("HORA").AsInteger(), 3);
  EXPECT_EQ(table.FieldByName("PRECIO").AsString(), "1.5");
  EXPECT_EQ(table.FieldByName("CUANDO").AsString(), "2024-05-01 10:30:15");
  EXPECT_EQ(table.FieldByName("NOTA").AsString(), "");
  // The system field is hidden: HasField denies it and FieldByName throws, whatever case is used.
  EXPECT_FALSE(table.HasField("_NullFlags"));
  EXPECT_THROW(table.FieldByName("_NULLFLAGS"), TableError);
}

TEST(TableRead, DeletedRecordsAreNotPresented) {
  TempFolder folder;
  DbfFixture fixture = Soluc(DbfFlavour::DBase3);
  // The first and third records are marked deleted, leaving only 1B.
  fixture.deleted = {true, false, true};
  fixture.WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC");
  table.Open();
  // RecordCount counts only the records that are not deleted.
  EXPECT_EQ(table.RecordCount(), 1u);
  EXPECT_EQ(Column(table, "CODGRUPO"), std::vector<std::string>{"1B"});
  table.First();
  EXPECT_EQ(table.RecordNumber(), 2u);  // counted in the file
  // Locate skips deleted records, so the deleted 1A is not found.
  EXPECT_FALSE(table.Locate("CODGRUPO", "1A"));
}

// The language driver byte decides the conversion: 0x01 and 0x02 convert, and a character with no
// Windows-1252 form becomes '?', while 0x57, 0x00 and 0x59 leave the bytes as stored.
TEST(TableRead, ConvertsDosCodePagesToAnsi) {
  struct Case {
    std::uint8_t driver;
    std::string stored;
    std::string ansi;
  };
  // "Ñandú", "Área" and a box-drawing character Windows-1252 lacks.
  const Case cases[] = {
      {0x01, "\xA5" "and\xA3", "\xD1" "and\xFA"},
      {0x02, "\xB5rea \xC4", "\xC1rea ?"},
      {0x01, "\xC4", "?"},
      {0x57, "\xD1" "and\xFA", "\xD1" "and\xFA"},
      {0x00, "\xC1rea", "\xC1rea"},
      {0x59, "\xC1rea", "\xC1rea"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    DbfFixture fixture;
    fixture.languageDriver = c.driver;
    fixture.fields = {{"NOMBRE", 'C', 10}};
    fixture.rows = {{c.stored}};
    fixture.WriteTo(folder / "AULAT.DBF");
    Table table(folder.Path(), "AULAT");
    table.Open();
    EXPECT_EQ(table.FieldByName("NOMBRE").AsString(), c.ansi) << "driver " << int(c.driver);
    // Locate compares against the converted text, so searching with the ANSI value finds the
    // record.
    EXPECT_TRUE(table.Locate("NOMBRE", c.ansi));
  }
}

// Character fields parsed as numbers follow the regional separator: under kSpanish "2,5" parses
// and "2.5" is refused.
TEST(TableRead, CharacterFieldsConvertWithTheUsersSeparator) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.fields = {{"DIA", 'C', 4}, {"HORA", 'C', 6}};
  fixture.rows = {{"3", "2,5"}, {"x", "2.5"}, {"", ""}};
  fixture.WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC", kSpanish);
  table.Open();
  EXPECT_EQ(table.FieldByName("DIA").AsInteger(), 3);
  EXPECT_DOUBLE_EQ(table.FieldByName("HORA").AsFloat(), 2.5);
  table.Next();
  try {
    table.FieldByName("DIA").AsInteger();
    FAIL();
  } catch (const TableError& error) {
    // The message names the table, the field and the 1-based record, and quotes the text that
    // failed.
    EXPECT_STREQ(error.what(), "SOLUC, campo DIA, registro 2: 'x' no es un valor entero válido");
  }
  try {
    table.FieldByName("HORA").AsFloat();
    FAIL();
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "SOLUC, campo HORA, registro 2: '2.5' no es un valor de coma flotante válido");
  }
  table.Next();
  // The empty text converts to nothing.
  EXPECT_THROW(table.FieldByName("DIA").AsInteger(), TableError);
  EXPECT_THROW(table.FieldByName("HORA").AsFloat(), TableError);
}

TEST(TableRead, FloatingFieldsRoundHalfToEven) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.fields = {{"V", 'N', 8, 2}};
  // Each value has exactly two decimals, so AsInteger must round the float.
  fixture.rows = {{"0.50"}, {"1.50"}, {"2.50"}, {"-2.50"}, {"2.51"}, {"-0.49"}};
  fixture.WriteTo(folder / "T.DBF");
  Table table(folder.Path(), "T");
  table.Open();
  std::vector<int> rounded;
  for (table.First(); !table.Eof(); table.Next()) rounded.push_back(table.FieldByName("V").AsInteger());
  // Halves go to the even neighbour (0.5 to 0, 1.5 to 2, 2.5 to 2, -2.5 to -2); anything else goes
  // to the nearest (2.51 to 3, -0.49 to 0).
  EXPECT_EQ(rounded, (std::vector<int>{0, 2, 2, -2, 3, 0}));
}

TEST(TableRead, LargeNumbersKeepTheirKind) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.fields = {{"DNI", 'N', 11}, {"HORAS", 'N', 20, 6}, {"GRANDE", 'N', 20}};
  // 9999999999 is above the 32-bit maximum 2147483647 and -2147483649 is one below the minimum, so
  // both fail AsInteger yet still read as text.
  fixture.rows = {{"12345678", "1234567.125000", "9999999999"}, {"-2147483649", "1e20", ""}};
  fixture.WriteTo(folder / "T.DBF");
  Table table(folder.Path(), "T", kSpanish);
  table.Open();
  EXPECT_EQ(table.FieldByName("DNI").AsInteger(), 12345678);
  // The six stored decimals shrink to the three that matter: "1234567.125000" gives "1234567,125".
  EXPECT_EQ(table.FieldByName("HORAS").AsString(), "1234567,125");
  EXPECT_EQ(table.FieldByName("GRANDE").AsString(), "9999999999");
  EXPECT_THROW(table.FieldByName("GRANDE").AsInteger(), TableError);  // outside 32 bits
  table.Next();
  EXPECT_THROW(table.FieldByName("DNI").AsInteger(), TableError);
  EXPECT_EQ(table.FieldByName("DNI").AsString(), "-2147483649");
}

TEST(TableRead, DatesAndLogicalsAsStored) {
  TempFolder folder;
  DbfFixture fixture;
  fixture.fields = {{"FECHA", 'D', 8}, {"ACTIVO", 'L', 1}};
  fixture.rows = {{"20240501", "T"}, {"", "?"}};
  fixture.WriteTo(folder / "T.DBF");
  Table table(folder.Path(), "T");
  table.Open();
  // Dates come back as the stored YYYYMMDD text, and logicals as their raw character, including
  // '?'.
  EXPECT_EQ(table.FieldByName("FECHA").AsString(), "20240501");
  EXPECT_EQ(table.FieldByName("ACTIVO").AsString(), "T");
  table.Next();
  EXPECT_EQ(table.FieldByName("FECHA").AsString(), "");
  EXPECT_EQ(table.FieldByName("ACTIVO").AsString(), "?");
}

TEST(TableRead, BrokenNumericValueNamesTableFieldAndRecord) {
  TempFolder folder;
  DbfFixture fixture = Soluc(DbfFlavour::DBase3);
  // Row 1, column 2 is DIA of the second record.
  fixture.rows[1][2] = "x";
  fixture.WriteTo(folder / "SOLUC.DBF");
  Table table(folder.Path(), "SOLUC");
  table.Open();
  table.Next();
  // The unary + turns each captureless lambda into a function pointer, so both share one type in
  // the list; AsString must reject the bad numeric text just as AsInteger does.
  for (auto read : {+[](const Field& f) { f.AsString(); }, +[](const Field& f) { f.AsInteger(); }}) {
    try {
      read(table.FieldByName("DIA"));
      FAIL();
    } catch (const TableError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("SOLUC, campo DIA, registro 2"), std::string::npos) << message;
      EXPECT_NE(message.find("'x'"), std::string::npos) << message;
    }
  }
}

TEST(TableRead, BrokenFileNamesTheTable) {
  TempFolder folder;
  DbfFixture fixture = Soluc(DbfFlavour::DBase3);
  const std::string bytes = fixture.Bytes();
  // Dropping the last 10 bytes leaves the final record short, which Open must report as a
  // truncated file.
  pontexa::test_support::WriteBytes(folder / "SOLUC.DBF", bytes.substr(0, bytes.size() - 10));
  Table table(folder.Path(), "SOLUC");
  try {
    table.Open();
    FAIL();
  } catch (const TableError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("La tabla SOLUC"), std::string::npos) << message;
    EXPECT_NE(message.find("dañada"), std::string::npos) << message;
    EXPECT_NE(message.find("truncado"), std::string::npos) << message;
  }
  // A failed Open leaves the table inactive.
  EXPECT_FALSE(table.Active());
}

// The sample school's tables as Mirvane leaves them, read as they are and
// with their header length one byte off: a SOLUC read one byte shifted has
// every lesson "not placed", and an import would write an empty timetable.
TEST(TableRead, SampleTablesWithTheirHeaderLengthOffAreRefused) {
  for (const char* name : {"SOLUC", "DIASHORAST"}) {
    const std::string sample = pontexa::test_support::ReadBytes(
        pontexa::test_support::SourceDir() / "ejemplos" / "qorda" / (std::string(name) + ".DBF"));
    // The header length is a little-endian 16-bit value at bytes 8 and 9.
    const unsigned headerLength = static_cast<unsigned char>(sample[8]) | static_cast<unsigned char>(sample[9]) << 8;
    for (int off : {0, -1, +1}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(off));
      TempFolder folder;
      std::string bytes = sample;
      // For off -1 the unsigned sum wraps and comes out one less than headerLength; for +1 it is
      // one more.
      const unsigned length = headerLength + static_cast<unsigned>(off);
      bytes[8] = static_cast<char>(length & 0xFF);
      bytes[9] = static_cast<char>(length >> 8);
      pontexa::test_support::WriteBytes(folder / (std::string(name) + ".DBF"), bytes);
      Table table(folder.Path(), name);
      if (off == 0) {
        table.Open();
        // The unchanged sample must still open and show more than 20 records, so the rejections
        // below come from the shifted length alone.
        EXPECT_GT(table.RecordCount(), 20u);
        continue;
      }
      try {
        table.Open();
        ADD_FAILURE() << "read " << table.RecordCount() << " records";
      } catch (const TableError& error) {
        const std::string expected = std::string("La tabla ") + name + " ('" +
                                     platform::Utf8(folder / (std::string(name) + ".DBF")) +
                                     "') está dañada: la cabecera dice medir " + std::to_string(length) + " bytes";
        // Only the start of the message is fixed; whatever follows "bytes" may vary.
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
      }
      EXPECT_FALSE(table.Active());
    }
  }
}

TEST(TableRead, RecordThatIsNeitherCurrentNorDeletedNamesTableAndRecord) {
  TempFolder folder;
  std::string bytes = Soluc(DbfFlavour::DBase3).Bytes();
  const std::size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  // The record length is a little-endian 16-bit value at bytes 10 and 11.
  const std::size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  // headerLength plus one recordLength is the first byte of record 2, its deletion flag; '1' is
  // neither ' ' nor '*'.
  bytes[headerLength + recordLength] = '1';
  pontexa::test_support::WriteBytes(folder / "SOLUC.DBF", bytes);
  Table table(folder.Path(), "SOLUC");
  try {
    table.Open();
    FAIL();
  } catch (const TableError& error) {
    EXPECT_EQ(std::string(error.what()), "La tabla SOLUC ('" + platform::Utf8(folder / "SOLUC.DBF") +
                                             "') está dañada: el registro 2 empieza por '1' en lugar de un espacio "
                                             "(registro vigente) o '*' (registro borrado)");
  }
}

}  // namespace
}  // namespace pontexa::tables

namespace pontexa::tables {
namespace {

// Damaged copies of real-looking tables: every one either opens and reads, or
// reports a TableError; none crashes or reads outside the file.
TEST(TableRead, DamagedFilesNeverCrash) {
  // The fixed seed makes all 3000 rounds repeat the same damage on every run.
  std::mt19937 random(12345);
  std::vector<std::string> originals;
  for (auto flavour : {DbfFlavour::DBase3, DbfFlavour::DBase7, DbfFlavour::VisualFoxPro}) {
    DbfFixture fixture = Soluc(flavour);
    // The dBase 7 and Visual FoxPro originals gain binary integer, timestamp and double fields, so
    // the damage also reaches the binary decoders.
    if (flavour != DbfFlavour::DBase3) {
      fixture.fields.push_back({"N", 'I', 4});
      fixture.fields.push_back({"T", flavour == DbfFlavour::DBase7 ? '@' : 'T', 8});
      fixture.fields.push_back({"O", flavour == DbfFlavour::DBase7 ? 'O' : 'B', 8});
    }
    originals.push_back(fixture.Bytes());
  }
  TempFolder folder;
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = originals[round % originals.size()];
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % bytes.size();
      // Each change either overwrites a byte with a random value, truncates the file at that byte,
      // or flips a single bit.
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.resize(at); break;
        default: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
      }
      // A truncation can empty the file, and random() % bytes.size() would then divide by zero.
      if (bytes.empty()) break;
    }
    pontexa::test_support::WriteBytes(folder / "SOLUC.DBF", bytes);
    Table table(folder.Path(), "SOLUC");
    try {
      table.Open();
      ++opened;
      for (table.First(); !table.Eof(); table.Next()) {
        for (const char* name : {"CODGRUPO", "PROF", "DIA", "HORA", "SESIONES", "AULA", "N", "T", "O"}) {
          // Damage to the header can drop or rename fields, so only the fields still present are
          // read.
          if (!table.HasField(name)) continue;
          const Field field = table.FieldByName(name);
          // Conversion errors are accepted; any other exception escapes the outer catch and fails
          // the test.
          try { field.AsString(); } catch (const TableError&) {}
          try { field.AsInteger(); } catch (const TableError&) {}
          try { field.AsFloat(); } catch (const TableError&) {}
        }
      }
      try { table.Locate("CODGRUPO", "2A"); } catch (const TableError&) {}
    } catch (const TableError&) {
    }
  }
  EXPECT_GT(opened, 100);  // the damage does not always hit the header
}

}  // namespace
}  // namespace pontexa::tables
