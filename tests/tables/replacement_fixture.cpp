#include "replacement_fixture.h"

#include "intercambio/tablas.h"
#include "platform/utf8_path.h"
#include "tables/dbf_writer.h"
#include "tables/table.h"

namespace fs = std::filesystem;

namespace pontexa::tables::prueba {

using test_support::ReadBytes;
using test_support::WriteBytes;
namespace faults = platform::faults;

std::string Spelling(std::string name) {
#ifdef _WIN32
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
#endif
  return name;
}

std::set<std::string> Spellings(std::initializer_list<std::string> names) {
  std::set<std::string> result;
  for (const std::string& name : names) result.insert(Spelling(name));
  return result;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(Spelling(platform::Utf8(entry.path().filename())));
  return names;
}

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = Spelling(platform::Utf8(entry.path().filename()));
    if (entry.is_symlink()) content[name] = "-> " + platform::Utf8(fs::read_symlink(entry.path()));
    else if (entry.is_directory()) content[name] = "<carpeta>";
    else if (entry.is_regular_file() && entry.file_size() < (1u << 24)) content[name] = ReadBytes(entry.path());
    else content[name] = "<" + std::to_string(entry.file_size()) + " bytes>";
  }
  return content;
}

bool NamesFile(const std::string& path, const std::string& name) {
  return path.ends_with("/" + name) || path.ends_with("\\" + name);
}

void WriteTable(const TableLayout& layout, const fs::path& path, std::string_view mark) {
  DbfWriter writer(layout);
  writer.Append();
  writer.SetString(layout.fields[0].name, mark);
  writer.Post();
  writer.WriteTo(path);
}

std::string MarkOf(const fs::path& folder, const std::string& table) {
  Table t(folder, table);
  t.Open();
  return t.FieldByName(t.Name() == "ASIGNOMT" ? "COD" : "ABREV").AsString();
}

void Replacement::SetUp() {
  // What an earlier export and Mirvane left: odd letter case and index files.
  WriteTable(intercambio::kAsignomt, folder / "asignomt.dbf", "viejo");
  WriteBytes(folder / "Asignomt.Mdx", "index");
  WriteTable(intercambio::kProft, folder / "PROFT.DBF", "viejo");
  WriteBytes(folder / "PROFT.MDX", "index");
  WriteTable(intercambio::kAulat, folder / "AULAT.DBF", "viejo");
  WriteBytes(folder / "SOLUC.DBF", "de Mirvane");
}

void Replacement::StageAll(TableReplacement& replacement) {
  WriteTable(intercambio::kAsignomt, replacement.StagingPath("ASIGNOMT"), "nuevo");
  WriteTable(intercambio::kProft, replacement.StagingPath("proft"), "nuevo");
  WriteTable(intercambio::kAulat, replacement.StagingPath("AULAT.DBF"), "nuevo");
}

void Replacement::ExpectMarks(const std::string& mark) {
  EXPECT_EQ(MarkOf(folder.Path(), "ASIGNOMT"), mark);
  EXPECT_EQ(MarkOf(folder.Path(), "PROFT"), mark);
  EXPECT_EQ(MarkOf(folder.Path(), "AULAT"), mark);
}

void Replacement::StopSwitch(const faults::Injector& fault) {
  TableReplacement replacement(folder.Path());
  StageAll(replacement);
  faults::Scoped stop(fault);
  EXPECT_THROW(replacement.Commit(), TableError);
  ASSERT_TRUE(fs::exists(folder / "PONTEXA.DIARIO"));
}

void Replacement::StopSwitchAtProft() {
  int journals = 0;
  StopSwitch([&](faults::Operation op, const std::string& path) {
    if (op == faults::Operation::Write && path.find("PONTEXA.DIARIO") != std::string::npos) return ++journals > 1;
    return op == faults::Operation::Rename && NamesFile(path, "PROFT.DBF");
  });
}

void Replacement::StopUndoAtProft() {
  int proft = 0;
  StopSwitch([&](faults::Operation op, const std::string& path) {
    if (op != faults::Operation::Rename) return false;
    return NamesFile(path, "AULAT.DBF") || (NamesFile(path, "PROFT.DBF") && ++proft > 1);
  });
}

std::string Replacement::Journal() const { return ReadBytes(folder / "PONTEXA.DIARIO"); }

}  // namespace pontexa::tables::prueba
