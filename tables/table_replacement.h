#pragma once

// Replaces a set of tables in the exchange folder together: all of them or
// none. New tables are written aside (staging files named for this run
// only); Commit() checks first that every old table can be replaced, then
// switches them, keeping each old table aside until all the new ones are in
// place, and puts the old set back at once if one switch fails. A journal
// makes the switch survive a crash: the next replacement (or
// RecoverInterruptedReplacement) rolls it forward, or back when forward is
// impossible, so a reader never sees a mix of old and new tables.
//
// The journal trusts nothing it reads: it names files only by the bare names
// the switch itself makes, inside the exchange folder, and records the size
// and a hash of each old and new table. Recovery refuses, changing nothing,
// a journal it cannot read and a table that is no longer what the
// interrupted switch left (Mirvane saved it since): losing that work is for
// the user to decide. A table that is a symbolic link is replaced where it
// points, and only when it points to a dBase table; the journal never
// carries the link's target, which is found again from the link.
//
// The caller holds the exchange folder's TransferLock for the object's whole
// life: the journal and the cleanup of dead runs' files rely on being the
// only transfer in the folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/file_digest.h"

namespace pontexa::platform {
class RemovedOnInterrupt;
}

namespace pontexa::tables {

// The exchange folder as the switch names it: absolute, lexically normal,
// without a trailing separator, so that "q", "q/" and (on Windows) "q\"
// are one folder.
std::filesystem::path NormalFolderPath(const std::filesystem::path& folder);

// What the switch is about to do to one table: what the hook Commit() calls
// before its commit point is told.
struct TableSwitch {
  std::string table;               // "ASIGNOMT"
  std::filesystem::path replaced;  // the file TABLE.DBF stands for (a link followed)
  bool existed = false;            // whether `replaced` exists now
  std::optional<FileDigest> oldContent;  // when it exists; with its SHA-256
  bool removal = false;                  // the table is to go (StageRemoval), not to be replaced
  std::filesystem::path newFile;         // the new table, on disk; empty for a removal
  std::optional<FileDigest> newContent;  // unless a removal; with its SHA-256
};

class TableReplacement {
 public:
  // `folder` must exist (TableError otherwise). Finishes an interrupted
  // earlier replacement first (TableError, with nothing changed, when it
  // must not: see RecoverInterruptedReplacement).
  explicit TableReplacement(const std::filesystem::path& folder);
  // Removes every staging file when Commit() did not complete.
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

  // Called by Commit() once every check passed, every old table is locked and
  // every new one is on disk, just before the commit point, with each
  // table's switch. An exception it throws stops Commit() with nothing
  // changed; the staging files go with the object.
  using BeforeCommitPoint = std::function<void(const std::vector<TableSwitch>&)>;

  // Checks that each table can be replaced (TableError naming the first one
  // held by another process, read-only, a folder, immutable, a link to no
  // dBase table, the same file as another table...), with nothing changed,
  // then replaces them: the new TABLE.DBF in upper case, any
  // differently-cased file of the same name and any .MDX beside it removed
  // once all are in place. A switch failing half-way puts the old tables
  // back and says so. From the commit point on, an interruption (Ctrl+C,
  // SIGTERM) no longer ends the process: the run reports what happened.
  void Commit(const BeforeCommitPoint& beforeCommitPoint = {});

  // The exchange folder, as NormalFolderPath gives it.
  const std::filesystem::path& Folder() const { return folder_; }

  struct Entry;

 private:
  Entry& Register(std::string_view tableName, bool removal);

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

// What RecoverInterruptedReplacement would do in `folder`, found without
// changing anything (a dry run's question).
struct PendingReplacement {
  enum class Action {
    None,              // nothing was interrupted
    DiscardLeftovers,  // a run died before its commit point: its staging files go
    Complete,          // the interrupted switch is rolled forward
    Undo,              // the interrupted switch is rolled back: the old tables return
    Refuse,            // recovery refuses and changes nothing: `message` says why
  };
  Action action = Action::None;
  std::vector<std::string> tables;  // the tables the interrupted switch concerns
  std::string message;              // for Refuse: the message recovery throws
};
PendingReplacement InspectInterruptedReplacement(const std::filesystem::path& folder);

// Finishes (or discards, when it never reached its commit point; or undoes,
// when it cannot be finished) a replacement that a crash interrupted. Throws
// TableError and changes nothing when the journal is not one Pontexa wrote
// or a table is no longer what the interrupted switch left. Safe to call at
// any time by the holder of the folder's lock.
void RecoverInterruptedReplacement(const std::filesystem::path& folder);

// Whether RecoverInterruptedReplacement would find anything to do (or
// refuse), asked without changing anything.
bool InterruptedReplacementPending(const std::filesystem::path& folder);

}  // namespace pontexa::tables
