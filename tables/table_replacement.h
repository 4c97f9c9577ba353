#pragma once

// Replaces a set of tables in the exchange folder together: all of them or
// none. New tables are written aside (staging files named for this run
// only); Commit() checks first that every old table can be replaced, sets a
// copy of each old table aside in the folder, then switches them, and puts
// the old set back at once if one switch fails. A journal (replacement
// journal, tables/detail/switch_journal.h) makes the switch survive a crash:
// the next replacement, or RecoverInterruptedReplacement
// (tables/replacement_recovery.h), rolls it forward, or back when forward is
// impossible, so a reader never sees a mix of old and new tables.
//
// What the switch keeps is never a second name of a live table: the old
// tables set aside are copies of their own (clones where the file system
// has them), so that Mirvane, which writes its tables in place, changes
// nothing kept by writing one at any moment, and a recovery still sees such
// a write as a change and keeps it.
//
// Whoever keeps a copy of what a switch replaces for the user (the copy
// store) is told by the switch itself, through a SwitchKeeper: before the
// commit point what each table was and will be, and then, while the journal
// still decides, whether the switch was done or undone. A recovery of a
// later run tells its keeper the same of the switch it finishes.
//
// A table that is a symbolic link is replaced where it points, and only
// when it points to a dBase table; the journal never carries the link's
// target, which is found again from the link.
//
// The caller holds the exchange folder's TransferLock for the object's whole
// life: the journal and the cleanup of dead runs' files rely on being the
// only transfer in the folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/file_digest.h"
#include "tables/replacement_recovery.h"

namespace pontexa::platform {
class LocksUntilRenamed;
class RemovedOnInterrupt;
}

namespace pontexa::tables {

// The exchange folder as the switch names it: absolute, lexically normal,
// without a trailing separator, so that "q", "q/" and (on Windows) "q\"
// are one folder.
std::filesystem::path NormalFolderPath(const std::filesystem::path& folder);

// What the switch is about to do to one table, as its keeper is told.
struct TableSwitch {
  std::string table;               // "ASIGNOMT"
  std::filesystem::path replaced;  // the file TABLE.DBF stands for (a link followed)
  bool existed = false;            // whether `replaced` exists now
  std::optional<FileDigest> oldContent;  // when it exists, with its SHA-256
  // Where the old table's bytes can be read while the switch runs: the copy
  // set aside in the folder (a file nobody else writes), or for a removal
  // the table itself, locked. Empty when it did not exist.
  std::filesystem::path old;
  bool removal = false;                  // the table is to go (StageRemoval), not to be replaced
  std::filesystem::path newFile;         // the new table, on disk; empty for a removal
  std::optional<FileDigest> newContent;  // unless a removal, with its SHA-256
};

// Who keeps a copy of what a switch replaces, told by the switch (and by the
// recovery that finishes a switch a crash interrupted). `token` names one
// switch; the journal of an interrupted one carries it.
class SwitchKeeper {
 public:
  virtual ~SwitchKeeper() = default;
  // Before the commit point, once every check passed, every old table is
  // locked and its copy set aside. Throwing stops the switch with nothing
  // changed.
  virtual void Keep(std::string_view token, const std::vector<TableSwitch>& switches) = 0;
  // The switch `token` is done (`replaced`), or was undone or never reached
  // its commit point (nothing it would replace is replaced). Told while the
  // journal is still there, so that a crash meanwhile tells it again. Never
  // throws.
  virtual void Finished(std::string_view token, bool replaced) noexcept = 0;
};

class TableReplacement {
 public:
  // `folder` must exist (TableError otherwise). Finishes an interrupted
  // earlier replacement first, telling `keeper` (TableError, with nothing
  // changed, when it must not: see RecoverInterruptedReplacement).
  explicit TableReplacement(const std::filesystem::path& folder, SwitchKeeper* keeper = nullptr);
  // Removes every staging file and old copy set aside when Commit() did not
  // pass its commit point.
  ~TableReplacement();
  TableReplacement(const TableReplacement&) = delete;
  TableReplacement& operator=(const TableReplacement&) = delete;

  // Where to write the new table `tableName` ("ASIGNOMT"); registers it.
  // When TABLE.DBF is a symbolic link to a dBase table, the staging file lies
  // beside the file it names, which is the one replaced; the link stays. A
  // link to anything else is refused (TableError).
  std::filesystem::path StagingPath(std::string_view tableName);

  // Registers `tableName` as a table that must not exist after the switch:
  // its file is moved aside with the others' old files, removed once the
  // whole switch is done and put back if it is undone. A table that is a
  // link loses its link; the file it names stays. Nothing happens for a
  // table that does not exist.
  void StageRemoval(std::string_view tableName);

  // What the staging file of `tableName` holds, as its writer took it on the
  // way out (with its SHA-256), so that Commit() need not read it back.
  void Staged(std::string_view tableName, FileDigest written);

  // Checks that each table can be replaced (TableError naming the first one
  // held by another process, read-only, a folder, immutable, a link to no
  // dBase table, the same file as another table...), with nothing changed,
  // sets each old table's copy aside, tells `keeper` (whose failure stops
  // everything, nothing changed), then replaces them: the new TABLE.DBF in
  // upper case, any differently-cased file of the same name and any .MDX
  // beside it removed once all are in place. A switch failing half-way puts
  // the old tables back and says so. From the commit point on, an
  // interruption (Ctrl+C, SIGTERM) no longer ends the process: the run
  // reports what happened.
  void Commit(SwitchKeeper* keeper = nullptr);

  // The exchange folder, as NormalFolderPath gives it.
  const std::filesystem::path& Folder() const { return folder_; }
  // Names this switch in its journal and to its keeper.
  const std::string& Token() const { return token_; }

  struct Entry;

 private:
  Entry& Register(std::string_view tableName, bool removal);
  void RequireStaged() const;
  void CheckAndLockOld(platform::LocksUntilRenamed& locks);
  void SetAside();
  void TellKeeper(SwitchKeeper& keeper) const;
  void SwitchAll(SwitchKeeper* keeper);

  std::filesystem::path folder_;
  std::string token_;  // names this run's staging files
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<platform::RemovedOnInterrupt>> onInterrupt_;
  bool committed_ = false;
};

// What Commit() checks of the table `tableName` in `folder` before it changes
// anything, asked without changing anything: TableError with Commit()'s
// message when its old file could not be replaced now.
void RequireReplaceableTable(const std::filesystem::path& folder, std::string_view tableName);

}  // namespace pontexa::tables
