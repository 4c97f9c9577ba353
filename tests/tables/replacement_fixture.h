#pragma once

// An exchange folder with old tables, new ones staged over them, and the
// states a crash leaves in the middle of their switch: what the tests of the
// switch and of its recovery start from.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/faults.h"
#include "support/temp_folder.h"
#include "tables/table_layout.h"
#include "tables/table_replacement.h"

namespace pontexa::tables::prueba {

// A name as the folder tells it apart: where names ignore letter case
// (Windows), a table replaced under its old spelling is the same name.
std::string Spelling(std::string name);
std::set<std::string> Spellings(std::initializer_list<std::string> names);
std::set<std::string> Entries(const std::filesystem::path& folder);

// Every entry of a folder, hidden ones included, with its bytes (a link as
// "-> target", a folder as "<carpeta>"): what "nothing changed" compares.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// The fault seam sees native paths: either separator ends a folder.
bool NamesFile(const std::string& path, const std::string& name);

// A table whose first ABREV/COD tells which export wrote it.
void WriteTable(const TableLayout& layout, const std::filesystem::path& path, std::string_view mark);
std::string MarkOf(const std::filesystem::path& folder, const std::string& table);

// A keeper that does what a test says before the commit point and records
// every ending it hears, in order.
class Keeper final : public SwitchKeeper {
 public:
  std::function<void(std::string_view token, const std::vector<TableSwitch>& switches)> keep;
  std::vector<std::pair<std::string, bool>> finished;

  void Keep(std::string_view token, const std::vector<TableSwitch>& switches) override {
    if (keep) keep(token, switches);
  }
  void Finished(std::string_view token, bool replaced) noexcept override { finished.emplace_back(token, replaced); }
};

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override;

  // Stages new ASIGNOMT, PROFT and AULAT.
  void StageAll(TableReplacement& replacement);
  void ExpectMarks(const std::string& mark);

  // Stages the three new tables and commits them while `fault` fails file
  // operations: the switch stops where a crash would have stopped it,
  // leaving the journal behind for the next recovery.
  void StopSwitch(const platform::faults::Injector& fault);
  // Past the commit point: ASIGNOMT switched, PROFT's old table kept aside
  // (a copy) and its new one staged, AULAT's new one staged.
  void StopSwitchAtProft();
  // While the old set was being put back: AULAT's new table discarded,
  // PROFT's new one in place and its old one aside, ASIGNOMT still new.
  void StopUndoAtProft();

  std::string Journal() const;

  const std::set<std::string> kBefore =
      Spellings({"asignomt.dbf", "Asignomt.Mdx", "PROFT.DBF", "PROFT.MDX", "AULAT.DBF", "SOLUC.DBF"});
  const std::set<std::string> kAfter = Spellings({"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "SOLUC.DBF"});
  test_support::TempFolder folder;
};

}  // namespace pontexa::tables::prueba
