/*
 * Checks the dBase table writer byte by byte: the header it gives every exported layout, how each
 * record pads, cuts and aligns strings and numbers, which values and calls it refuses, and that a
 * table written whole or streamed reads back with the same contents and digest. A writer is built
 * from a layout and a date, filled by Append, Set calls and Post, then read with Bytes or written
 * with WriteTo. When StreamTo is used, it comes before the first Append and announces the record
 * count. Record offsets are taken from the header's own length fields, so the record checks follow
 * whatever widths the layout declares.
 */
#include "tables/dbf_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <filesystem>
#include <string>

#include "intercambio/tablas.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "tables/table.h"

namespace pontexa::tables {
namespace {

using test_support::TempFolder;
using namespace std::chrono;

// Fixed so the header's date bytes are known: dBase stores the year as years since 1900, so 2024
// is the 124 checked below.
constexpr year_month_day kDate{year{2024}, month{5}, day{1}};

// Goes through unsigned char so bytes above 0x7F are not sign-extended; at() throws on a short
// buffer instead of reading past it.
unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); }
// Little-endian 16-bit value, as dBase stores header and record lengths: bytes 0x41 0x00 give 65.
unsigned LE16(const std::string& b, std::size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }

// The header of every layout: field names, types, sizes, in order.
TEST(DbfWriter, HeaderDescribesEachLayout) {
  // Runs over every exported layout, with the layout's name in any failure message.
  for (const TableLayout* layout : intercambio::TablasExportadas()) {
    SCOPED_TRACE(std::string(layout->name));
    DbfWriter writer(*layout, kDate);
    const std::string bytes = writer.Bytes();
    const std::size_t n = layout->fields.size();
    // Byte 0 is the version, 1 to 3 the date, and 4 to 7 the record count, zero here since nothing
    // was appended.
    EXPECT_EQ(Byte(bytes, 0), 0x03u);
    EXPECT_EQ(Byte(bytes, 1), 124u);
    EXPECT_EQ(Byte(bytes, 2), 5u);
    EXPECT_EQ(Byte(bytes, 3), 1u);
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    // The 32-byte file header, 32 bytes per field descriptor and one terminator byte: with 3
    // fields that is 32 + 96 + 1 = 129.
    EXPECT_EQ(LE16(bytes, 8), 32 + 32 * n + 1);
    EXPECT_EQ(Byte(bytes, 29), 0x57u);
    // The terminator follows the last descriptor, and a table with no records adds only the
    // end-of-file byte.
    EXPECT_EQ(bytes.at(32 + 32 * n), '\x0D');
    EXPECT_EQ(bytes.size(), 32 + 32 * n + 1 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    // Starts at 1 for the deletion flag that leads each record.
    std::size_t record = 1;
    for (std::size_t i = 0; i < n; ++i) {
      const FieldDef& field = layout->fields[i];
      const std::string d = bytes.substr(32 + 32 * i, 32);
      // The name fills the descriptor's first bytes up to the first NUL.
      EXPECT_EQ(d.substr(0, d.find('\0')), field.name);
      // Byte 16 is the field width and byte 17 its decimal count.
      const unsigned length = Byte(d, 16), decimals = Byte(d, 17);
      switch (field.type) {
        case FieldType::String:
          EXPECT_EQ(d[11], 'C');
          EXPECT_EQ(length, static_cast<unsigned>(field.size));
          EXPECT_EQ(decimals, 0u);
          break;
        // Integers are 11-character numeric text, room for a sign and ten digits.
        case FieldType::Integer:
          EXPECT_EQ(d[11], 'N');
          EXPECT_EQ(length, 11u);
          EXPECT_EQ(decimals, 0u);
          break;
        // Floats get 20 characters and 6 decimals; field.size is checked only for strings.
        case FieldType::Float:
          EXPECT_EQ(d[11], 'N');
          EXPECT_EQ(length, 20u);
          EXPECT_EQ(decimals, 6u);
          break;
      }
      record += length;
    }
    // Bytes 10 and 11 hold the sum of all field widths plus the flag byte.
    EXPECT_EQ(LE16(bytes, 10), record);
  }
}

TEST(DbfWriter, RecordsAreLaidOutAsDBaseDoes) {
  DbfWriter writer(intercambio::kAsigt, kDate);
  writer.Append();
  writer.SetString("casig", "MAT");
  // The lowercase name on the line above still finds its field, so lookups ignore case.
  writer.SetString("NIVEL", "BACHILLERATO");  // cut to 5
  writer.SetFloat("HORAS", 2.5);
  writer.SetString("SESIONES", "111");
  writer.Post();
  writer.Append();
  // Rounded to six decimals, the trailing 0.0000004 disappears.
  writer.SetFloat("HORAS", -1234567.0000004);
  writer.Post();
  writer.Append();  // HORAS never written: blanks
  writer.Post();
  EXPECT_EQ(writer.RecordCount(), 3u);
  const std::string bytes = writer.Bytes();
  // Byte 4 is the low byte of the little-endian record count.
  EXPECT_EQ(Byte(bytes, 4), 3u);
  const std::size_t header = LE16(bytes, 8), length = LE16(bytes, 10);
  // The single byte after the records is the end-of-file mark.
  ASSERT_EQ(bytes.size(), header + 3 * length + 1);
  const std::string first = bytes.substr(header, length);
  // A space deletion flag, then the 10-wide field left-aligned and padded with spaces.
  EXPECT_EQ(first.substr(0, 11), " MAT       ");
  EXPECT_EQ(first.substr(1 + 40 + 1, 5), "BACHI");
  // Offset 52 follows from the widths before HORAS; numbers are right-aligned with the field's 6
  // decimals.
  EXPECT_EQ(first.substr(1 + 40 + 1 + 5 + 3 + 2, 20), "            2.500000");
  const std::string second = bytes.substr(header + length, length);
  EXPECT_EQ(second.substr(52, 20), "     -1234567.000000");
  const std::string third = bytes.substr(header + 2 * length, length);
  // A record with nothing set is all spaces, flag included, so an unset numeric field is blank,
  // not zero.
  EXPECT_EQ(third, std::string(length, ' '));
}

TEST(DbfWriter, NumbersAndTextsMeetTheirFields) {
  DbfWriter writer(intercambio::kProft, kDate);
  writer.Append();
  // Written as -2147483647 - 1 because 2147483648 alone does not fit an int; the result fills all
  // 11 characters.
  writer.SetInteger("DNI", -2147483647 - 1);
  // An integer sent to a string field becomes left-aligned text like any string.
  writer.SetInteger("ABREV", 42);
  writer.Post();
  writer.Append();
  // Text sent to a numeric field is trimmed, then right-aligned.
  writer.SetString("DNI", " 17 ");
  // A float sent to a string field is written without the fixed decimals of a numeric field.
  writer.SetFloat("NOMBRE", 2.5);
  writer.Post();
  const std::string bytes = writer.Bytes();
  const std::size_t header = LE16(bytes, 8), length = LE16(bytes, 10);
  EXPECT_EQ(bytes.substr(header + 1 + 130, 11), "-2147483648");
  EXPECT_EQ(bytes.substr(header + 1, 10), "42        ");
  EXPECT_EQ(bytes.substr(header + length + 1 + 130, 11), "         17");
  EXPECT_EQ(bytes.substr(header + length + 11, 3), "2.5");
}

TEST(DbfWriter, RejectsWhatCannotBeStored) {
  DbfWriter writer(intercambio::kAsigt, kDate);
  // Every Set and every Post needs a record opened by Append.
  EXPECT_THROW(writer.SetString("CASIG", "x"), TableError);  // no Append
  EXPECT_THROW(writer.Post(), TableError);
  writer.Append();
  try {
    writer.SetString("AULA", "x");
    FAIL();
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "Campo 'AULA' no encontrado en la tabla ASIGT");
  }
  // 1e30 needs more than 20 characters, and NaN and non-numeric text have no numeric form, so each
  // call throws.
  EXPECT_THROW(writer.SetFloat("HORAS", 1e30), TableError);
  EXPECT_THROW(writer.SetFloat("HORAS", std::numeric_limits<double>::quiet_NaN()), TableError);
  EXPECT_THROW(writer.SetString("HORAS", "mucho"), TableError);
  writer.SetFloat("HORAS", 1e18);  // fits with fewer decimals
  // The refused calls left the record open, so it can still be posted.
  writer.Post();
  EXPECT_EQ(writer.RecordCount(), 1u);
}

// The file is the table's hidden new copy: the user reads the table's name
// and folder, and the system's reason, once.
TEST(DbfWriter, AFailedWriteNamesTheTableAndItsFolder) {
  using platform::faults::Operation;
  // Each case makes one operation fail, with the table either kept in memory or streamed, and
  // gives the system reason the message must end with.
  const struct {
    Operation failing;
    bool streamed;
    const char* why;
  } cases[] = {
      {Operation::Open, false, "Permiso denegado"},
      {Operation::Write, false, "No queda espacio en el disco"},
      {Operation::Open, true, "Permiso denegado"},
      {Operation::Write, true, "No queda espacio en el disco"},
  };  // the flush to disk is the switch's (Replacement.FailureBeforeTheJournalLeavesTheOldTables)
  for (const auto& c : cases) {
    TempFolder folder;
    const std::filesystem::path file = folder / ".GRUPOST.DBF.nueva";
    // While in scope, the hook fails only the chosen operation.
    platform::faults::Scoped fault([&](Operation op, const std::string&) { return op == c.failing; });
    try {
      DbfWriter writer(intercambio::kGrupost, kDate);
      // In streamed cases one record is announced, matching the single Post below.
      if (c.streamed) writer.StreamTo(file, 1);
      writer.Append();
      writer.SetString("ABREV", "1A");
      writer.Post();
      writer.WriteTo(file);
      ADD_FAILURE() << "no failure";
    } catch (const TableError& error) {
      // The folder is quoted and the reason appears once; the hidden file's own name is not shown.
      EXPECT_EQ(std::string(error.what()), "No se puede escribir la tabla GRUPOST en la carpeta " +
                                               platform::Quoted(folder.Path()) + ": " + c.why)
          << static_cast<int>(c.failing) << " streamed " << c.streamed;
    }
    // Whichever operation failed, no partial file is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
}

// A streamed table's digest is taken as its bytes go out: the same as a
// reader of the file gets, SHA-256 included, large blocks and all.
TEST(DbfWriter, AStreamedTablesDigestIsThatOfItsFile) {
  TempFolder folder;
  // 20000 records make a file over a megabyte, so the digest covers many writes.
  constexpr std::size_t kRegistros = 20000;
  DbfWriter writer(intercambio::kGrupost, kDate);
  writer.StreamTo(folder / "GRUPOST.DBF", kRegistros);
  for (std::size_t i = 0; i < kRegistros; ++i) {
    writer.Append();
    writer.SetString("ABREV", std::to_string(i));
    writer.Post();
  }
  // No digest exists until WriteTo completes the file.
  EXPECT_FALSE(writer.WrittenDigest());
  writer.WriteTo(folder / "GRUPOST.DBF");
  const std::optional<FileDigest> escrita = writer.WrittenDigest();
  ASSERT_TRUE(escrita);
  // Reads the finished file back and hashes it separately, SHA-256 included.
  const FileDigest leida = DigestOfFile(folder / "GRUPOST.DBF", WithSha256::Yes);
  EXPECT_EQ(*escrita, leida);
  EXPECT_EQ(escrita->sha256, leida.sha256);
  EXPECT_GT(escrita->size, std::size_t{1} << 20);
}

TEST(DbfWriter, ReadsBackThroughTheTable) {
  TempFolder folder;
  DbfWriter writer(intercambio::kGrupost, kDate);
  writer.Append();
  writer.SetString("ABREV", "1A");
  writer.SetString("NIVEL", "ESO-BACH");
  // The byte \xC1 must come back unchanged.
  writer.SetString("DESCRIP", "Primero \xC1");
  writer.Post();
  writer.WriteTo(folder / "GRUPOST.DBF");
  DbfWriter asigt(intercambio::kAsigt, kDate);
  asigt.Append();
  asigt.SetFloat("HORAS", 2.5);
  asigt.Post();
  asigt.Append();
  // The second record sets nothing, so its HORAS stays blank.
  asigt.Post();
  asigt.WriteTo(folder / "ASIGT.DBF");

  Table grupos(folder.Path(), "GRUPOST");
  grupos.Open();
  EXPECT_EQ(grupos.FieldByName("ABREV").AsString(), "1A");
  // NIVEL is 5 wide, so the text comes back cut.
  EXPECT_EQ(grupos.FieldByName("NIVEL").AsString(), "ESO-B");
  EXPECT_EQ(grupos.FieldByName("DESCRIP").AsString(), "Primero \xC1");
  EXPECT_TRUE(grupos.Locate("ABREV", "1A"));
  // Locate compares exactly: 1a does not match 1A.
  EXPECT_FALSE(grupos.Locate("ABREV", "1a"));

  // A comma decimal separator changes how numbers are shown as text.
  Table asignaciones(folder.Path(), "ASIGT", text::RegionalSettings{','});
  asignaciones.Open();
  EXPECT_EQ(asignaciones.FieldByName("HORAS").AsString(), "2,5");
  asignaciones.Next();
  // A blank numeric reads as 0.0 but as empty text.
  EXPECT_EQ(asignaciones.FieldByName("HORAS").AsFloat(), 0.0);
  EXPECT_EQ(asignaciones.FieldByName("HORAS").AsString(), "");
}

}  // namespace
}  // namespace pontexa::tables
