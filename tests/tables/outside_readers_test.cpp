// Two dBase readers written by others, python's dbfread and shapelib's
// dbfdump, read what the writer writes, and the layouts the reader accepts
// as the reader does: where they understand a file, they find the same
// records with the same values. (Neither reads dBase 7's 48-byte field
// descriptors.) Linux programs: the Windows build's tables are compared byte
// for byte with the Linux build's by scripts/windows.sh.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "intercambio/tablas.h"
#include "tables/dbf_fixture.h"
#include "tables/dbf_writer.h"
#include "tables/table.h"

namespace pontexa::tables {
namespace {

namespace fs = std::filesystem;
using test_support::DbfFixture;
using test_support::DbfFlavour;
using Rows = std::vector<std::string>;  // one "value|value|..." per current record

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kDbfdump = "/usr/bin/dbfdump";

bool HasDbfread() {
  return fs::exists(kPython) && test_support::RunProcess({kPython, "-c", "import dbfread"}).exitCode == 0;
}

// What a reader wrote on both streams, so that its errors show in a comparison.
std::string OutputOf(const std::vector<std::string>& argv) {
  const test_support::ProcessResult run = test_support::RunProcess(argv);
  return run.out + run.err;
}

Rows ReadByDbfread(const fs::path& file) {
  static const char* kScript =
      "import dbfread, sys\n"
      "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
      "    print('|'.join('' if v is None else str(v) for v in r.values()))\n";
  const test_support::ProcessResult run = test_support::RunProcess({kPython, "-c", kScript, file.string()});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "dbfread: " << run.out << run.err;
    return {};
  }
  Rows rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

std::string Trimmed(std::string value) {
  while (!value.empty() && value.back() == ' ') value.pop_back();
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  return value == "(NULL)" ? std::string() : value;
}

// dbfdump -m: "Record: n", then "FIELD: value" per field, then a blank line
// or "(DELETED)".
Rows ReadByDbfdump(const fs::path& file) {
  const test_support::ProcessResult run = test_support::RunProcess({kDbfdump, "-m", file.string()});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "dbfdump: " << run.out << run.err;
    return {};
  }
  Rows rows;
  std::optional<std::string> record;
  int fieldsSeen = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Record: ", 0) == 0) {
      record = std::string();
      fieldsSeen = 0;
    } else if (line == "(DELETED)") {
      record.reset();
    } else if (line.empty()) {
      if (record) rows.push_back(*record);
      record.reset();
    } else if (record) {
      // The first field has no separator before it; an empty value leaves
      // the record empty, so the fields are counted.
      const std::size_t colon = line.find(": ");
      *record += (fieldsSeen++ == 0 ? "" : "|") + Trimmed(colon == std::string::npos ? line : line.substr(colon + 2));
    }
  }
  if (record) rows.push_back(*record);
  return rows;
}

Rows ReadByUs(const fs::path& folder, const std::vector<std::string>& fields) {
  Table table(folder, "T", text::RegionalSettings{'.'});
  table.Open();
  Rows rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i == 0 ? "" : "|") + table.FieldByName(fields[i]).AsString();
    rows.push_back(row);
  }
  return rows;
}


constexpr std::chrono::year_month_day kDate{std::chrono::year{2024}, std::chrono::month{5}, std::chrono::day{1}};

void WriteSample(const fs::path& path) {
  DbfWriter writer(intercambio::kAsigt, kDate);
  writer.Append();
  writer.SetString("CASIG", "MAT");
  writer.SetString("CPROF", "P\xD1O");  // Windows-1252 Ñ
  writer.SetFloat("HORAS", 2.5);
  writer.SetString("SESIONES", "111");
  writer.Post();
  writer.Append();
  writer.SetString("CASIG", "LEN");
  writer.Post();
  writer.WriteTo(path);
}

TEST(OutsideReaders, DbfreadReadsWhatWeWrite) {
  if (!HasDbfread()) GTEST_SKIP() << "python3-dbfread not installed";
  test_support::TempFolder folder;
  WriteSample(folder / "ASIGT.DBF");
  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1])\n"
      "print(t.date, len(t))\n"
      "for f in t.fields: print(f.name, f.type, f.length, f.decimal_count)\n"
      "for r in t: print(repr(r['CASIG']), repr(r['CPROF']), repr(r['HORAS']), repr(r['SESIONES']))\n";
  pontexa::test_support::WriteBytes(folder / "read.py", script);
  const std::string out = OutputOf({kPython, (folder / "read.py").string(), (folder / "ASIGT.DBF").string()});
  EXPECT_EQ(out,
            "2024-05-01 2\n"
            "CASIG C 10 0\nCPROF C 10 0\nCGRUP C 10 0\nCAULA C 10 0\nTURNO C 1 0\nNIVEL C 5 0\n"
            "CURSO C 3 0\nGRUPO C 2 0\nHORAS N 20 6\nSESIONES C 20 0\n"
            "'MAT' 'PÑO' 2.5 '111'\n"
            "'LEN' '' None ''\n");
}

TEST(OutsideReaders, DbfdumpReadsWhatWeWrite) {
  if (!fs::exists(kDbfdump)) GTEST_SKIP() << "shapelib's dbfdump not installed";
  test_support::TempFolder folder;
  WriteSample(folder / "ASIGT.DBF");
  const std::string out = OutputOf({kDbfdump, "-h", "-m", (folder / "ASIGT.DBF").string()});
  std::string expected;
  const char* const header[] = {"CASIG", "10", "CPROF", "10", "CGRUP", "10", "CAULA", "10", "TURNO", "1",
                                "NIVEL", "5", "CURSO", "3", "GRUPO", "2", "HORAS", "20", "SESIONES", "20"};
  for (int i = 0; i < 10; ++i)
    expected += "Field " + std::to_string(i) + ": Type=" + (i == 8 ? "N/Double" : "C/String") + ", Title=`" +
                header[2 * i] + "', Width=" + header[2 * i + 1] + ", Decimals=" + (i == 8 ? "6" : "0") + "\n";
  expected +=
      "\nRecord: 0\nCASIG: MAT       \nCPROF: P\xD1O       \nCGRUP: (NULL)    \nCAULA: (NULL)    \n"
      "TURNO: (NULL)\nNIVEL: (NULL)\nCURSO: (NULL)\nGRUPO: (NULL)\nHORAS:             2.500000\n"
      "SESIONES: 111                 \n"
      "\nRecord: 1\nCASIG: LEN       \nCPROF: (NULL)    \nCGRUP: (NULL)    \nCAULA: (NULL)    \n"
      "TURNO: (NULL)\nNIVEL: (NULL)\nCURSO: (NULL)\nGRUPO: (NULL)\nHORAS:               (NULL)\n"
      "SESIONES: (NULL)              \n\n";
  EXPECT_EQ(out, expected);
}

TEST(OutsideReaders, ReadTheLayoutsWeAcceptAsWeDo) {
  if (!HasDbfread()) GTEST_SKIP() << "python3-dbfread not installed";
  if (!fs::exists(kDbfdump)) GTEST_SKIP() << "shapelib's dbfdump not installed";
  struct Case {
    const char* what;
    DbfFlavour flavour;
    std::string backlink;
    std::string tail;
  };
  const Case cases[] = {
      {"dBase III", DbfFlavour::DBase3, "", ""},
      {"dBase III, a 0x00 after the 0x0D", DbfFlavour::DBase3, "", std::string(1, '\0')},
      {"dBase IV, zero padding", DbfFlavour::DBase4, "", std::string(31, '\0')},
      {"FoxPro 2", DbfFlavour::FoxPro2, "", ""},
      {"Visual FoxPro, free table", DbfFlavour::VisualFoxPro, "", ""},
      {"Visual FoxPro, in a database", DbfFlavour::VisualFoxPro, "..\\DATOS\\HORARIO.DBC", ""},
  };
  const std::vector<std::string> fields{"DIHO", "DIA", "TEXTODIA", "HORA"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfFixture fixture;
    fixture.flavour = c.flavour;
    fixture.backlink = c.backlink;
    fixture.headerTail = c.tail;
    fixture.fields = {{"DIHO", 'C', 10}, {"DIA", 'C', 20}, {"TEXTODIA", 'C', 20}, {"HORA", 'N', 4}};
    fixture.rows = {{"", "1", "Lunes", "1"}, {"X", "1", "Lunes", "2"}, {"", "3", "Mi\xE9rcoles", "12"}};
    fixture.deleted = {false, true};
    test_support::TempFolder folder;
    fixture.WriteTo(folder / "T.DBF");
    const Rows ours = ReadByUs(folder.Path(), fields);
    EXPECT_EQ(ours, (Rows{"|1|Lunes|1", "|3|Mi\xE9rcoles|12"}));
    EXPECT_EQ(ReadByDbfdump(folder / "T.DBF"), ours);
    // dbfread gives text as UTF-8.
    EXPECT_EQ(ReadByDbfread(folder / "T.DBF"), (Rows{"|1|Lunes|1", "|3|Mi\xC3\xA9rcoles|12"}));
  }
}

}  // namespace
}  // namespace pontexa::tables
