/*
 * Tests ParseHeader and LiveRecords on files built by DbfFixture. The cases cover every flavour
 * and several version bytes, the byte order of binary fields, the padding writers leave before the
 * first record, and broken headers that must be refused with a FormatError giving a reason. Most
 * cases take TwoFields and change one thing, then check the parsed header or the message. Loops
 * sweep every truncation and several shifted header lengths: each must either parse within the
 * given bytes or throw.
 */
#include "tables/dbf_header.h"

#include <gtest/gtest.h>

#include <functional>

#include "tables/dbf_fixture.h"

namespace pontexa::tables::dbf {
namespace {

using test_support::DbfFixture;
using test_support::DbfFlavour;

// Fields of 10 and 2 bytes and two rows; with the flag byte each record is 13 bytes, which several
// checks below rely on.
DbfFixture TwoFields(DbfFlavour flavour) {
  DbfFixture fixture;
  fixture.flavour = flavour;
  fixture.fields = {{"CODGRUPO", 'C', 10}, {"DIA", 'N', 2}};
  fixture.rows = {{"1A", "3"}, {"2B", "4"}};
  return fixture;
}

TEST(DbfHeader, FindsFieldsAndRecordsInEveryFlavour) {
  struct Case {
    DbfFlavour flavour;
    std::optional<std::uint8_t> version;
    Flavour expected;
    std::size_t headerLength;
  };
  // A 32-byte header plus two 32-byte descriptors plus the terminator gives 97. dBase 7 gives 68 +
  // 96 + 1 = 165, and Visual FoxPro adds its 263-byte backlink. Rows with a version override check
  // that those bytes are read as the same flavour.
  const Case cases[] = {
      {DbfFlavour::DBase3, std::nullopt, Flavour::DBase3, 32 + 2 * 32 + 1},
      {DbfFlavour::DBase3, 0x83, Flavour::DBase3, 97},
      {DbfFlavour::DBase4, std::nullopt, Flavour::DBase4, 97},
      {DbfFlavour::DBase4, 0x04, Flavour::DBase4, 97},
      {DbfFlavour::DBase4, 0x8E, Flavour::DBase4, 97},
      {DbfFlavour::DBase7, std::nullopt, Flavour::DBase7, 68 + 2 * 48 + 1},
      {DbfFlavour::DBase7, 0x8C, Flavour::DBase7, 165},
      {DbfFlavour::FoxPro2, std::nullopt, Flavour::FoxPro, 97},
      {DbfFlavour::VisualFoxPro, std::nullopt, Flavour::VisualFoxPro, 97 + 263},
      {DbfFlavour::VisualFoxPro, 0x31, Flavour::VisualFoxPro, 97 + 263},
  };
  for (const Case& c : cases) {
    DbfFixture fixture = TwoFields(c.flavour);
    fixture.version = c.version;
    const std::string bytes = fixture.Bytes();
    // The trace shows the version byte, masked to 0 to 255, so a failure names its case.
    SCOPED_TRACE(static_cast<int>(bytes[0] & 0xFF));
    const Header header = ParseHeader(bytes);
    EXPECT_EQ(header.flavour, c.expected);
    EXPECT_EQ(header.headerLength, c.headerLength);
    EXPECT_EQ(header.recordLength, 13u);
    EXPECT_EQ(header.recordCount, 2u);
    ASSERT_EQ(header.fields.size(), 2u);
    EXPECT_EQ(header.fields[0].name, "CODGRUPO");
    // Byte 0 of a record is the deletion flag, CODGRUPO fills bytes 1 to 10, and DIA starts at 11.
    EXPECT_EQ(header.fields[0].offset, 1u);
    EXPECT_EQ(header.fields[1].name, "DIA");
    EXPECT_EQ(header.fields[1].type, 'N');
    EXPECT_EQ(header.fields[1].offset, 11u);
    EXPECT_EQ(header.fields[1].length, 2u);
    // The second record starts headerLength + 13 bytes in: a blank flag, then "2B".
    EXPECT_EQ(bytes.substr(header.headerLength + header.recordLength, 3), " 2B");
  }
}

TEST(DbfHeader, IntegerByteOrderFollowsTheFlavour) {
  DbfFixture fox;
  fox.flavour = DbfFlavour::VisualFoxPro;
  fox.fields = {{"N", 'I', 4}, {"B", 'B', 8}};
  const Header foxHeader = ParseHeader(fox.Bytes());
  EXPECT_EQ(foxHeader.fields[0].decoding, Decoding::IntegerLE);
  EXPECT_EQ(foxHeader.fields[1].decoding, Decoding::DoubleLE);

  DbfFixture seven = fox;
  seven.flavour = DbfFlavour::DBase7;
  seven.fields = {{"N", 'I', 4}, {"B", 'B', 10}};
  const Header sevenHeader = ParseHeader(seven.Bytes());
  EXPECT_EQ(sevenHeader.fields[0].decoding, Decoding::IntegerDBase7);
  EXPECT_EQ(sevenHeader.fields[1].decoding, Decoding::Memo);  // binary memo in dBase
}

// A dBase 7 field properties structure: one standard property (a default
// for field 1) with its data, the structure's size in its last header word,
// then zeros up to a 0x200 boundary of the whole header, the last one 0x1A.
std::string DBase7Properties(std::size_t headerSoFar, bool padded) {
  // A 16-byte block of little-endian words, then one 15-byte property descriptor and its two data
  // bytes: 33 bytes before any padding.
  std::string out(16, '\0');
  const auto put16 = [&out](std::size_t at, unsigned value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
  };
  const unsigned dataStart = 16 + 15;
  const std::string data = "1A";
  put16(0, 1);                   // standard properties
  put16(2, 16);                  // where their descriptors start
  put16(6, dataStart);           // custom properties: none
  put16(10, dataStart);          // referential integrity: none
  put16(12, dataStart);          // where the data starts
  put16(14, static_cast<unsigned>(dataStart + data.size()));  // the whole size
  std::string property(15, '\0');
  property[0] = 1;               // generation
  property[2] = 1;               // field 1
  property[4] = 4;               // default value
  property[5] = 1;               // of a character field
  property[11] = static_cast<char>(dataStart);
  property[13] = static_cast<char>(data.size());
  out += property + data;
  if (padded) {
    // Rounds the whole header up to the next multiple of 0x200. With 165 header bytes and 33 of
    // properties, 198 rounds to 512, so the tail is 512 - 165 = 347 bytes.
    const std::size_t total = (headerSoFar + out.size() + 0x1FF) / 0x200 * 0x200;
    out.resize(total - headerSoFar, '\0');
    out.back() = '\x1A';
  }
  return out;
}

// What writers put between the terminator and the first record, each read
// as the table it is.
TEST(DbfHeader, AcceptsWhatWritersPutAfterTheTerminator) {
  struct Case {
    const char* what;
    DbfFlavour flavour;
    std::string backlink;
    std::string tail;
  };
  // Header bytes up to and including the terminator for two dBase 7 fields; the padding of the
  // properties is measured from here.
  const std::size_t dBase7Fields = 68 + 2 * 48 + 1;
  const Case cases[] = {
      {"dBase III, nothing", DbfFlavour::DBase3, "", ""},
      {"dBase III, a 0x00 after the 0x0D", DbfFlavour::DBase3, "", std::string(1, '\0')},
      {"dBase IV, a 0x00 after the 0x0D", DbfFlavour::DBase4, "", std::string(1, '\0')},
      {"FoxPro 2, zeros", DbfFlavour::FoxPro2, "", std::string(31, '\0')},
      {"Visual FoxPro, free table", DbfFlavour::VisualFoxPro, "", ""},
      {"Visual FoxPro, in a database", DbfFlavour::VisualFoxPro, "..\\DATOS\\HORARIO.DBC", ""},
      {"dBase 7, nothing", DbfFlavour::DBase7, "", ""},
      {"dBase 7, zeros", DbfFlavour::DBase7, "", std::string(40, '\0')},
      {"dBase 7, properties padded", DbfFlavour::DBase7, "", DBase7Properties(dBase7Fields, true)},
      {"dBase 7, properties unpadded", DbfFlavour::DBase7, "", DBase7Properties(dBase7Fields, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfFixture fixture = TwoFields(c.flavour);
    fixture.backlink = c.backlink;
    fixture.headerTail = c.tail;
    const std::string bytes = fixture.Bytes();
    const Header header = ParseHeader(bytes);
    ASSERT_EQ(header.fields.size(), 2u);
    // Whatever the tail, the header length must land on the first record's blank flag followed by
    // "1A".
    EXPECT_EQ(bytes.substr(header.headerLength, 3), " 1A");
    // Both records are live, numbered from 0.
    EXPECT_EQ(LiveRecords(bytes, header), (std::vector<std::uint32_t>{0, 1}));
  }
}

// A header length one byte off (or more) reads every record shifted: the
// first fields' values become deletion flags, the rest slide into the wrong
// fields. Nothing of such a table may be read.
TEST(DbfHeader, RefusesAHeaderLengthThatIsOff) {
  // DIASHORAST as Mirvane fills it: DIHO blank and the last field padded with
  // blanks, so a record shifted by one still "starts" with a blank.
  DbfFixture dias;
  dias.fields = {{"DIHO", 'C', 10}, {"DIA", 'C', 20}, {"TEXTODIA", 'C', 20}, {"HORA", 'C', 8}};
  dias.rows = {{"", "1", "Lunes", "1"}, {"", "1", "Lunes", "2"}, {"", "2", "Martes", "1"}};
  struct Variant {
    const char* what;
    DbfFlavour flavour;
    std::string backlink;
    std::string tail;
  };
  // 68 + 4 × 48 + 1 = 261 header bytes come before the properties of the four fields.
  const std::size_t dBase7Fields = 68 + 4 * 48 + 1;
  const Variant variants[] = {
      {"dBase III", DbfFlavour::DBase3, "", ""},
      {"dBase III with a 0x00 after the 0x0D", DbfFlavour::DBase3, "", std::string(1, '\0')},
      {"dBase IV", DbfFlavour::DBase4, "", ""},
      {"FoxPro 2", DbfFlavour::FoxPro2, "", ""},
      {"Visual FoxPro, free", DbfFlavour::VisualFoxPro, "", ""},
      {"Visual FoxPro, in a database", DbfFlavour::VisualFoxPro, "HORARIO.DBC", ""},
      {"dBase 7", DbfFlavour::DBase7, "", ""},
      {"dBase 7 with padded properties", DbfFlavour::DBase7, "", DBase7Properties(dBase7Fields, true)},
      {"dBase 7 with unpadded properties", DbfFlavour::DBase7, "", DBase7Properties(dBase7Fields, false)},
  };
  for (const Variant& v : variants) {
    DbfFixture fixture = dias;
    fixture.flavour = v.flavour;
    fixture.backlink = v.backlink;
    fixture.headerTail = v.tail;
    const std::string good = fixture.Bytes();
    const Header header = ParseHeader(good);
    // The unshifted file must yield all three records before the shifted ones can mean anything.
    ASSERT_EQ(LiveRecords(good, header).size(), 3u) << v.what;
    // Shifts of one and two bytes either way, plus one whole 32-byte descriptor.
    for (int off : {-2, -1, +1, +2, +32}) {
      SCOPED_TRACE(std::string(v.what) + ", header length " + (off > 0 ? "+" : "") + std::to_string(off));
      std::string bytes = good;
      // The signed shift is cast through long to std::size_t, so -1 wraps around and the unsigned
      // sum still comes out one less than the header length.
      const std::size_t length = header.headerLength + static_cast<std::size_t>(static_cast<long>(off));
      // The header length is the little-endian word at bytes 8 and 9.
      bytes[8] = static_cast<char>(length & 0xFF);
      bytes[9] = static_cast<char>(length >> 8);
      // Either ParseHeader or LiveRecords may be the one that throws; both calls sit inside the
      // check.
      EXPECT_THROW(LiveRecords(bytes, ParseHeader(bytes)), FormatError);
    }
  }
}

TEST(DbfHeader, OffHeaderLengthIsExplained) {
  DbfFixture fixture = TwoFields(DbfFlavour::DBase3);
  // One byte more than the 97 the fields fill, so the first record's blank flag counts as header
  // and is not accepted as padding.
  fixture.headerLength = 98;
  try {
    ParseHeader(fixture.Bytes());
    FAIL();
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(),
                 "la cabecera dice medir 98 bytes, pero la lista de campos se cierra (con el byte 0x0D) en el byte 97 "
                 "y lo que sigue no es relleno");
  }
  // One byte short, so the terminator falls outside the declared header, which gives a different
  // message.
  fixture.headerLength = 96;
  try {
    ParseHeader(fixture.Bytes());
    FAIL();
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(),
                 "la cabecera dice medir 96 bytes y la lista de campos no se cierra (con el byte 0x0D) dentro de ellos");
  }
}

TEST(DbfHeader, RecordsMustStartWithABlankOrAStar) {
  struct Case {
    char flag;
    const char* shown;
  };
  // Each case writes a byte that is neither a blank nor a star into the third record's flag. The
  // third row is added so that the file has a record there.
  for (const Case& c : {Case{'\0', "0x00"}, Case{'E', "'E'"}, Case{'\x1A', "0x1A"}, Case{'\r', "0x0D"}}) {
    DbfFixture fixture = TwoFields(DbfFlavour::DBase3);
    fixture.rows.push_back({"3C", "5"});
    // The first record is deleted, so a star is present and accepted before the broken flag is
    // reached.
    fixture.deleted = {true};
    std::string bytes = fixture.Bytes();
    const Header header = ParseHeader(bytes);
    // The third record's flag sits at headerLength + 2 × 13; the message numbers records from 1,
    // hence "registro 3".
    bytes[header.headerLength + 2 * header.recordLength] = c.flag;
    try {
      LiveRecords(bytes, header);
      ADD_FAILURE() << c.shown << " taken for a record's flag";
    } catch (const FormatError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("el registro 3 empieza por ") + c.shown +
                                               " en lugar de un espacio (registro vigente) o '*' (registro borrado)");
    }
  }
  DbfFixture fixture = TwoFields(DbfFlavour::DBase3);
  // With the first record deleted, only index 1 remains live.
  fixture.deleted = {true, false};
  const std::string bytes = fixture.Bytes();
  EXPECT_EQ(LiveRecords(bytes, ParseHeader(bytes)), std::vector<std::uint32_t>{1});
}

TEST(DbfHeader, NullFlagsAreHidden) {
  DbfFixture fixture;
  fixture.flavour = DbfFlavour::VisualFoxPro;
  // The fixture gives the '0' field its default flag byte 0x05.
  fixture.fields = {{"ASIG", 'C', 5}, {"_NullFlags", '0', 1}};
  const Header header = ParseHeader(fixture.Bytes());
  EXPECT_FALSE(header.fields[0].hidden);
  EXPECT_TRUE(header.fields[1].hidden);
}

TEST(DbfHeader, MissingEndMarkAndTrailingBytesAreAccepted) {
  DbfFixture noMark = TwoFields(DbfFlavour::DBase3);
  noMark.endMark = false;
  // Without the 0x1A the records still fit, so the count stays 2.
  EXPECT_EQ(ParseHeader(noMark.Bytes()).recordCount, 2u);

  DbfFixture fewer = TwoFields(DbfFlavour::DBase3);
  fewer.recordCount = 1;
  // A count of 1 with two records and extra bytes behind them: bytes beyond what the header
  // declares are not an error.
  EXPECT_EQ(ParseHeader(fewer.Bytes() + "garbage").recordCount, 1u);
}

struct BrokenCase {
  const char* what;
  std::function<std::string()> bytes;
  const char* message;  // part of the reason
};

class BrokenHeader : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenHeader, IsReportedWithAReason) {
  const BrokenCase& c = GetParam();
  const std::string bytes = c.bytes();
  try {
    ParseHeader(bytes);
    FAIL() << "accepted " << c.what;
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// Takes the fixture by value, so each case changes its own copy and the shared base is left as it
// was.
std::string With(DbfFixture fixture, const std::function<void(DbfFixture&)>& change) {
  change(fixture);
  return fixture.Bytes();
}

const DbfFixture kGood = TwoFields(DbfFlavour::DBase3);

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenHeader,
    ::testing::Values(
        BrokenCase{"empty file", [] { return std::string(); }, "demasiado corto"},
        BrokenCase{"header cut", [] { return kGood.Bytes().substr(0, 20); }, "demasiado corto"},
        BrokenCase{"unknown version", [] { auto b = kGood.Bytes(); b[0] = 0x02; return b; }, "0x02"},
        BrokenCase{"header longer than the file",
                   [] { return With(kGood, [](auto& f) { f.headerLength = 4000; }); }, "más larga que el archivo"},
        BrokenCase{"header length too small",
                   [] { return With(kGood, [](auto& f) { f.headerLength = 20; }); }, "demasiado pequeña"},
        BrokenCase{"zero record length",
                   [] { return With(kGood, [](auto& f) { f.recordLength = 0; }); }, "longitud de registro"},
        BrokenCase{"record length disagrees with the fields",
                   [] { return With(kGood, [](auto& f) { f.recordLength = 20; }); }, "ocupan 13"},
        BrokenCase{"record length shorter than the fields",
                   [] { return With(kGood, [](auto& f) { f.recordLength = 5; }); }, "más que la longitud"},
        BrokenCase{"descriptor past the header",
                   [] {
                     // 74 header bytes and no terminator: the second descriptor starts at 64 and
                     // would need bytes up to 96.
                     return With(kGood, [](auto& f) {
                       f.headerLength = 32 + 32 + 10;
                       f.terminator = false;
                     });
                   },
                   "sobrepasa la cabecera"},
        BrokenCase{"truncated records", [] { return kGood.Bytes().substr(0, 97 + 13 + 5); }, "truncado"},
        BrokenCase{"absurd record count",
                   [] { return With(kGood, [](auto& f) { f.recordCount = 0xFFFFFFFFu; }); }, "truncado"},
        BrokenCase{"unknown field type",
                   [] { return With(kGood, [](auto& f) { f.fields[1].type = 'Z'; }); }, "tipo desconocido ('Z')"},
        BrokenCase{"zero-length field",
                   [] {
                     // A third field of length 0 is added; the rows are left as they are.
                     return With(kGood, [](auto& f) {
                       f.fields.push_back({"VACIO", 'C', 0});
                     });
                   },
                   "longitud 0"},
        BrokenCase{"integer of the wrong width",
                   [] {
                     // A Visual FoxPro integer field given 2 bytes where the reader expects 4.
                     return With(kGood, [](auto& f) {
                       f.flavour = DbfFlavour::VisualFoxPro;
                       f.fields[1] = {"DIA", 'I', 2};
                     });
                   },
                   "en lugar de 4"},
        BrokenCase{"no fields",
                   [] {
                     // No descriptors and no rows, with the record length word set to 5.
                     return With(kGood, [](auto& f) {
                       f.fields.clear();
                       f.rows.clear();
                       f.recordLength = 5;
                     });
                   },
                   "no tiene campos"},
        BrokenCase{"no terminator",
                   [] { return With(kGood, [](auto& f) { f.terminator = false; }); }, "no se cierra"},
        BrokenCase{"data between the terminator and the records",
                   [] { return With(kGood, [](auto& f) { f.headerTail = "PONTEXA"; }); }, "no es relleno"},
        BrokenCase{"dBase 7 properties longer than the header",
                   [] {
                     // The unpadded structure states a size of 33 in its last header word; with
                     // its last byte removed, only 32 bytes of it fall inside the header.
                     return With(TwoFields(DbfFlavour::DBase7), [](auto& f) {
                       f.headerTail = DBase7Properties(165, false);
                       f.headerTail.pop_back();
                     });
                   },
                   "no es relleno"},
        BrokenCase{"dBase 7 descriptors cut by the header",
                   [] {
                     // Version 0x8C and a 136-byte header: the second 48-byte descriptor would run
                     // from 116 to 164, past the header.
                     return With(TwoFields(DbfFlavour::DBase7), [](auto& f) {
                       f.version = 0x8C;
                       f.headerLength = 68 + 48 + 20;
                       f.terminator = false;
                     });
                   },
                   "sobrepasa la cabecera"}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so every other character of
      // `what` becomes an underscore.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(DbfHeader, SurvivesEveryTruncation) {
  DbfFixture fixture = TwoFields(DbfFlavour::VisualFoxPro);
  const std::string bytes = fixture.Bytes();
  // Every prefix shorter than the whole file, starting from empty.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    try {
      const Header header = ParseHeader(std::string_view(bytes).substr(0, size));
      // A prefix that parses must hold everything its header claims. A FormatError is the only
      // exception caught, so any other exception fails the test.
      EXPECT_LE(header.headerLength + header.recordCount * header.recordLength, size);
    } catch (const FormatError&) {
    }
  }
}

}  // namespace
}  // namespace pontexa::tables::dbf
