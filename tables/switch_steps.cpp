#include "tables/detail/switch.h"

// The moves of the switch, each way, for the switch itself and for the
// recovery of an interrupted one. A failure names the table, never the
// hidden files the user does not know.

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "tables/table.h"

namespace fs = std::filesystem;

namespace pontexa::tables::detail {
namespace {

void SyncFolders(const fs::path& folder, const std::vector<Entry>& entries) {
  platform::SyncFolder(folder);
  for (const Entry& entry : entries)
    if (entry.destination.parent_path() != folder) platform::SyncFolder(entry.destination.parent_path());
}

void RemoveJournal(const fs::path& folder) {
  platform::RemoveFileQuietly(folder / std::string(kJournalName));
  platform::SyncFolder(folder);
}

}  // namespace

Entry Resolve(const fs::path& folder, const JournalLine& line, std::string_view token) {
  Entry entry;
  entry.table = line.table;
  entry.removal = line.removal;
  entry.hadOld = line.hadOld;
  entry.oldContent = line.oldContent;
  entry.newContent = line.newContent;
  if (line.removal) {
    entry.destination = folder / FileName(line.table);
    entry.aside = folder / AsideName(line.table, token);
  } else {
    const fs::path real = PlaceOf(folder, line.table).real;
    entry.destination = real;
    entry.staging = real.parent_path() / StagingName(line.table, token);
    entry.aside = real.parent_path() / AsideName(line.table, token);
  }
  return entry;
}

Journal JournalOf(const std::vector<Entry>& entries, std::string_view token, bool backward) {
  Journal journal;
  journal.backward = backward;
  journal.token = std::string(token);
  for (const Entry& entry : entries)
    journal.lines.push_back({entry.table, entry.removal, entry.hadOld, entry.oldContent, entry.newContent});
  return journal;
}

void SwitchOne(const Entry& entry) {
  try {
    if (entry.removal) {
      if (Exists(entry.destination)) platform::RenameOver(entry.destination, entry.aside);
      return;
    }
    if (!Exists(entry.staging)) return;  // in place already
    // The switch sets every old table aside before its commit point; a
    // journal of an older version may not have.
    if (entry.hadOld && Exists(entry.destination) && !Exists(entry.aside))
      platform::CopyToNewFile(entry.destination, entry.aside);
    platform::RenameOver(entry.staging, entry.destination);
  } catch (const platform::FileError& failure) {
    throw TableError(std::string(entry.removal ? "No se puede quitar" : "No se puede sustituir") + " la tabla " +
                     entry.table + " (" + platform::Quoted(entry.destination) + "): " + failure.Reason());
  }
}

void UndoOne(const Entry& entry) {
  try {
    if (entry.removal) {
      if (Exists(entry.aside)) {
        if (Exists(entry.destination)) platform::RemoveFileQuietly(entry.aside);  // never moved
        else platform::RenameOver(entry.aside, entry.destination);
      }
      return;
    }
    if (Exists(entry.staging)) {
      // Never switched: the old table is in place, its copy aside goes.
      if (Exists(entry.aside)) {
        if (Exists(entry.destination)) platform::RemoveFileQuietly(entry.aside);
        else platform::RenameOver(entry.aside, entry.destination);  // moved there by an older version
      }
      platform::RemoveFileQuietly(entry.staging);
      return;
    }
    if (Exists(entry.aside)) {
      platform::RenameOver(entry.aside, entry.destination);
    } else if (!entry.hadOld) {
      platform::RemoveFileQuietly(entry.destination);  // there was no old table: the new one goes
    }
  } catch (const platform::FileError& failure) {
    throw TableError("No se puede volver a poner la tabla " + entry.table + " anterior (" +
                     platform::Quoted(entry.destination) + "): " + failure.Reason());
  }
}

void Finish(const fs::path& folder, const std::vector<Entry>& entries, std::string_view token,
            SwitchKeeper* keeper) {
  // Every rename is on disk before anyone hears of it, and before the
  // journal that would redo them goes.
  SyncFolders(folder, entries);
  if (keeper) keeper->Finished(token, true);
  for (const Entry& entry : entries) {
    platform::RemoveFileQuietly(entry.aside);
    RemoveOldVariants(folder, entry.table);
  }
  RemoveJournal(folder);
}

void Undo(const fs::path& folder, const std::vector<Entry>& entries, std::string_view token, SwitchKeeper* keeper) {
  WriteJournal(folder, JournalOf(entries, token, true));
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) UndoOne(*it);
  SyncFolders(folder, entries);
  if (keeper) keeper->Finished(token, false);
  RemoveJournal(folder);
}

}  // namespace pontexa::tables::detail
