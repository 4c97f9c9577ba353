#pragma once

// What the switch of the tables (table_replacement.cpp) and the recovery of
// an interrupted one (replacement_recovery.cpp) share: where each table's
// files are, whether they may be replaced, and the moves of one table each
// way, every one safe to repeat after an interruption.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locks.h"
#include "tables/detail/switch_journal.h"
#include "tables/file_digest.h"
#include "tables/table_replacement.h"

namespace pontexa::tables {

struct TableReplacement::Entry {
  std::string table;  // "ASIGNOMT"
  bool removal = false;
  // The file replaced: TABLE.DBF in the folder, or the file it links to; for
  // a removal TABLE.DBF itself, link or not.
  std::filesystem::path destination;
  std::filesystem::path staging;  // beside `destination`; empty for a removal
  std::filesystem::path aside;    // beside `destination`
  bool hadOld = false;            // the destination existed when the switch began
  std::optional<FileDigest> oldContent, newContent;
};

namespace detail {

using Entry = TableReplacement::Entry;

// TABLE.DBF in the folder, and the file it stands for.
struct Place {
  std::filesystem::path name;  // folder/TABLE.DBF
  std::filesystem::path real;  // `name`, or the file the link `name` finally names
  bool linked = false;
};
Place PlaceOf(const std::filesystem::path& folder, std::string_view table);

// Why the link `place` of `table` must not be replaced through: only a
// dBase table is, so that a link made by hand (the folder is writable by
// every user of a school computer) never makes Pontexa overwrite or delete
// another file. A missing target passes when `mayBeMissing` (a recovery
// whose old table is aside). Empty when the table is no link or may be.
std::string LinkProblem(std::string_view table, const Place& place, bool mayBeMissing);
// Throws TableError with the link's problem, and what to do about it.
void RequireLinkToTable(std::string_view table, const Place& place);

// Every file the new `table` would replace (each spelling in the folder, and
// what a link names), checked and locked: TableError naming the table when
// one of them cannot be replaced now.
void CheckAndLock(const std::filesystem::path& folder, const std::string& table, const Place& place, bool removal,
                  platform::LocksUntilRenamed& locks);

// Removes what would sit beside the new TABLE.DBF: the same name in another
// letter case and the index file in any case.
void RemoveOldVariants(const std::filesystem::path& folder, std::string_view table);

// The files of a journal's line in `folder` as they are now: a link is
// followed from the folder again, never taken from the journal.
Entry Resolve(const std::filesystem::path& folder, const JournalLine& line, std::string_view token);
Journal JournalOf(const std::vector<Entry>& entries, std::string_view token, bool backward);

// One table switched: its old table kept aside (a copy of its own, should
// the switch not have made one yet), then the new one renamed into place.
void SwitchOne(const Entry& entry);
// One table back as it was.
void UndoOne(const Entry& entry);

// Past the switch: the keeper told (while the journal still stands), the
// old tables and their neighbours removed, then the journal.
void Finish(const std::filesystem::path& folder, const std::vector<Entry>& entries, std::string_view token,
            SwitchKeeper* keeper);
// Puts the old set back: the journal first says so, so that a crash half-way
// goes on backwards; the keeper is told before the journal goes. Throws
// when a table cannot be put back.
void Undo(const std::filesystem::path& folder, const std::vector<Entry>& entries, std::string_view token,
          SwitchKeeper* keeper);

bool Exists(const std::filesystem::path& path);
std::string AsciiUpper(std::string_view text);

}  // namespace detail
}  // namespace pontexa::tables
