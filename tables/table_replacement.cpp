#include "tables/table_replacement.h"

#include <algorithm>
#include <system_error>

#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "tables/detail/switch.h"
#include "tables/record_codec.h"
#include "tables/replacement_recovery.h"
#include "tables/table.h"
#include "text/cp1252.h"

namespace fs = std::filesystem;

namespace pontexa::tables {
namespace {

using detail::Entry;
using detail::Exists;

std::string UpperTableName(std::string_view tableName) {
  std::string name = text::AnsiUpperCase(tableName);
  if (name.ends_with(".DBF")) name.resize(name.size() - 4);
  return name;
}

// Reads a file of ours (a staging file, a copy set aside) for its digest,
// naming the table and the folder when it cannot.
FileDigest DigestOf(const Entry& entry, const fs::path& file) {
  try {
    return DigestOfFile(file, WithSha256::Yes);
  } catch (const pontexa::Error& failure) {
    throw TableError("No se puede leer la tabla " + entry.table + ": " + failure.what());
  }
}

}  // namespace

fs::path NormalFolderPath(const fs::path& folder) {
  std::error_code error;
  fs::path path = fs::absolute(folder, error);
  if (error) path = folder;
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

TableReplacement::TableReplacement(const fs::path& folder, SwitchKeeper* keeper)
    : folder_(NormalFolderPath(folder)), token_(detail::NewToken()) {
  std::error_code error;
  if (!fs::is_directory(folder_, error))
    throw TableError("No existe la carpeta de intercambio '" + platform::Utf8(folder) + "'");
  RecoverInterruptedReplacement(folder_, keeper);
}

TableReplacement::~TableReplacement() {
  if (committed_) return;
  // Past the commit point the staging files are the tables: the next
  // replacement puts them in place.
  if (Exists(folder_ / std::string(detail::kJournalName))) return;
  for (const Entry& entry : entries_) {
    if (!entry.removal) platform::RemoveFileQuietly(entry.staging);
    if (!entry.removal) platform::RemoveFileQuietly(entry.aside);
  }
}

TableReplacement::Entry& TableReplacement::Register(std::string_view tableName, bool removal) {
  const std::string name = UpperTableName(tableName);
  if (!records::IsTableName(name))
    throw TableError("El nombre de tabla '" + text::AnsiToUtf8(tableName) + "' no es válido");
  const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.table == name; });
  if (known != entries_.end()) {
    if (known->removal != removal)
      throw TableError("La tabla " + name + " no puede a la vez sustituirse y quitarse en una misma sustitución");
    return *known;
  }
  Entry entry;
  entry.table = name;
  entry.removal = removal;
  const detail::Place place = detail::PlaceOf(folder_, name);
  if (removal) {
    entry.destination = place.name;
    entry.aside = folder_ / detail::AsideName(name, token_);
  } else {
    // A link keeps pointing where it did: the file it names is replaced.
    detail::RequireLinkToTable(name, place);
    entry.destination = place.real;
    entry.staging = place.real.parent_path() / detail::StagingName(name, token_);
    entry.aside = place.real.parent_path() / detail::AsideName(name, token_);
    onInterrupt_.push_back(std::make_unique<platform::RemovedOnInterrupt>(entry.staging));
    onInterrupt_.push_back(std::make_unique<platform::RemovedOnInterrupt>(entry.aside));
  }
  entries_.push_back(std::move(entry));
  return entries_.back();
}

fs::path TableReplacement::StagingPath(std::string_view tableName) { return Register(tableName, false).staging; }

void TableReplacement::StageRemoval(std::string_view tableName) { (void)Register(tableName, true); }

void TableReplacement::Staged(std::string_view tableName, FileDigest written) {
  Register(tableName, false).newContent = std::move(written);
}

void RequireReplaceableTable(const fs::path& given, std::string_view tableName) {
  const fs::path folder = NormalFolderPath(given);
  const std::string name = UpperTableName(tableName);
  platform::LocksUntilRenamed locks;
  detail::CheckAndLock(folder, name, detail::PlaceOf(folder, name), false, locks);
}

// The new tables reach the disk before the journal that makes them the
// tables, and each old table is set aside as a copy of its own (the switch
// later renames the new one over it, and an undo renames the copy back).
// What each file holds is recorded, so that a recovery replaces only what
// this switch left; SHA-256 included, for the keeper's copy.
void TableReplacement::SetAside() {
  for (Entry& entry : entries_) {
    if (entry.removal) {
      entry.oldContent = DigestOf(entry, entry.destination);
      continue;
    }
    const std::string where = " en la carpeta " + platform::Quoted(entry.destination.parent_path()) + ": ";
    try {
      platform::SyncFile(entry.staging);
    } catch (const platform::FileError& failure) {
      throw TableError("No se puede escribir la tabla " + entry.table + where + failure.Reason());
    }
    try {
      if (entry.hadOld) platform::CopyToNewFile(entry.destination, entry.aside);
    } catch (const platform::FileError& failure) {
      throw TableError("No se puede apartar una copia de la tabla " + entry.table + where + failure.Reason());
    }
    if (!entry.newContent || entry.newContent->sha256.empty()) entry.newContent = DigestOf(entry, entry.staging);
    if (entry.hadOld) entry.oldContent = DigestOf(entry, entry.aside);
  }
}

void TableReplacement::RequireStaged() const {
  for (const Entry& entry : entries_) {
    std::error_code error;
    if (!entry.removal && !fs::is_regular_file(entry.staging, error))
      throw TableError("No se ha escrito la nueva tabla " + entry.table + " en '" + platform::Utf8(folder_) + "'");
  }
}

// Nothing is changed before every old table is known to be replaceable:
// not held by another program, not read-only, not a folder, not a link to
// anything but a dBase table, not another table's file.
void TableReplacement::CheckAndLockOld(platform::LocksUntilRenamed& locks) {
  for (Entry& entry : entries_) {
    const detail::Place place = detail::PlaceOf(folder_, entry.table);
    detail::CheckAndLock(folder_, entry.table, place, entry.removal, locks);
    if (!entry.removal && place.real != entry.destination)
      throw TableError("El enlace simbólico de la tabla " + entry.table +
                       " ha cambiado mientras se preparaba la nueva; vuelva a intentarlo");
    entry.hadOld = Exists(entry.destination);
  }
  // A table to remove that is not there needs nothing.
  std::erase_if(entries_, [](const Entry& entry) { return entry.removal && !entry.hadOld; });
}

void TableReplacement::TellKeeper(SwitchKeeper& keeper) const {
  std::vector<TableSwitch> switches;
  for (const Entry& entry : entries_) {
    const fs::path old = !entry.hadOld ? fs::path() : entry.removal ? entry.destination : entry.aside;
    switches.push_back({entry.table, entry.destination, entry.hadOld, entry.oldContent, old, entry.removal,
                        entry.staging, entry.newContent});
  }
  keeper.Keep(token_, switches);
}

// Past the commit point: every table switched, or, where one cannot be,
// every old one back (or the journal left for the next run to finish).
void TableReplacement::SwitchAll(SwitchKeeper* keeper) {
  std::size_t switched = 0;
  try {
    for (; switched < entries_.size(); ++switched) detail::SwitchOne(entries_[switched]);
  } catch (const pontexa::Error& failure) {
    const std::string cause = failure.what();
    try {
      detail::Undo(folder_, entries_, token_, keeper);
    } catch (const pontexa::Error& undoFailure) {
      throw TableError("La sustitución de las tablas en '" + platform::Utf8(folder_) +
                       "' quedó a medias y se completará la próxima vez: " + cause + "; " + undoFailure.what());
    }
    committed_ = true;  // nothing of ours is left to remove
    throw TableError("No se pudieron sustituir las tablas en '" + platform::Utf8(folder_) +
                     "'; quedan las anteriores: " + cause);
  }
  detail::Finish(folder_, entries_, token_, keeper);
}

void TableReplacement::Commit(SwitchKeeper* keeper) {
  if (committed_) return;
  RequireStaged();
  platform::LocksUntilRenamed locks;
  CheckAndLockOld(locks);
  if (entries_.empty()) {
    committed_ = true;
    return;
  }
  SetAside();
  if (keeper) TellKeeper(*keeper);
  locks.Renaming();

  // From the journal on, a signal waits for the switch, and once the journal
  // is written it no longer ends the run: the outcome is decided, and the
  // run reports it.
  platform::InterruptsDeferred deferred;
  try {
    detail::WriteJournal(folder_, detail::JournalOf(entries_, token_, false));  // the commit point
  } catch (...) {
    if (keeper) keeper->Finished(token_, false);
    throw;
  }
  platform::HoldInterruptsFromNowOn();
  onInterrupt_.clear();  // the staging files are the tables now
  SwitchAll(keeper);
  committed_ = true;
}

}  // namespace pontexa::tables
