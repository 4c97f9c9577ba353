#include "tables/replacement_recovery.h"

#include <algorithm>
#include <system_error>

#include "platform/file_probes.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "tables/detail/switch.h"
#include "tables/record_codec.h"
#include "tables/table.h"

namespace fs = std::filesystem;

namespace pontexa::tables {
namespace {

using detail::Entry;
using detail::Exists;
using detail::FileName;
using detail::Journal;
using detail::kJournalName;
using detail::LinkProblem;
using detail::Place;
using detail::PlaceOf;

std::string Named(const fs::path& folder) { return platform::Quoted(folder); }

// ---------------------------------------------------------------------------
// Is each file still what the interrupted switch left?

struct Seen {
  bool exists = false;
  bool asOld = false;  // holds the old table's bytes
  bool asNew = false;  // holds the new table's bytes
  bool Other() const { return exists && !asOld && !asNew; }
};

// What `path` holds. Our own files are never links (`followLinks` false: a
// link there is something else); a removal's table and its aside may be.
Seen Look(const fs::path& path, const Entry& entry, bool followLinks) {
  Seen seen;
  std::error_code error;
  const fs::file_status own = fs::symlink_status(path, error);
  if (own.type() == fs::file_type::not_found) return seen;
  seen.exists = true;
  if (error) return seen;
  const fs::file_status status = followLinks ? fs::status(path, error) : own;
  if (error || !fs::is_regular_file(status)) return seen;
  FileDigest digest;
  try {
    digest = DigestOfFile(path);
  } catch (const pontexa::Error&) {
    return seen;
  }
  seen.asOld = entry.oldContent && digest == *entry.oldContent;
  seen.asNew = entry.newContent && digest == *entry.newContent;
  return seen;
}

// What stops the interrupted switch of one table from going on or back.
struct Obstacle {
  std::string cause;  // in a few words naming the table; empty when nothing does
  bool tableChanged = false;  // the table itself holds something the switch did not leave
};

// What stops the interrupted switch of `entry` from going on (`forward`) or
// back. Only the states the switch itself passes through are let go on.
Obstacle Problem(const fs::path& folder, const Entry& entry, bool forward) {
  const std::string table = entry.table;
  const Obstacle none;
  const Obstacle changed{"la tabla " + table + " ha cambiado desde entonces (quizá la guardó Mirvane)", true};
  const Obstacle gone{"la tabla " + table + " ya no está en la carpeta", false};
  const Obstacle stagingLost{"la nueva tabla " + table + " que se había preparado ha cambiado o ya no está", false};
  const Obstacle asideLost{"la tabla " + table + " anterior, guardada aparte, ha cambiado o ya no está", false};

  const Place place = PlaceOf(folder, table);
  if (!entry.removal) {
    // The switch never makes a link of a table that did not exist, nor
    // replaces through one anything but a dBase table.
    if (place.linked && !entry.hadOld) return {"la tabla " + table + " es ahora un enlace simbólico", true};
    const std::string link = LinkProblem(table, place, true);
    if (!link.empty()) return {link, true};
  }
  const Seen d = Look(entry.destination, entry, entry.removal);
  const Seen a = Look(entry.aside, entry, entry.removal);

  if (entry.removal) {
    if (d.exists && !d.asOld) return changed;
    if (a.exists && !a.asOld) return asideLost;
    if (!forward && !d.exists && !a.exists) return asideLost;
    return none;
  }
  const Seen s = Look(entry.staging, entry, false);
  if (forward && s.exists && !s.asNew) return stagingLost;
  if (!entry.hadOld) {
    if (a.exists) return asideLost;
    if (s.exists) return d.exists ? changed : none;
    if (forward) return d.exists ? none : gone;  // switched: finishing leaves it as it is now
    return d.Other() ? changed : none;
  }
  if (s.exists) {
    if (d.exists && !d.asOld && !(forward && d.asNew)) return changed;
    if (a.exists && !a.asOld) return asideLost;
    return d.exists || a.exists ? none : gone;  // only aside: moved there by an older version
  }
  // Switched: the new table is in place, the old one aside. Going forward
  // only removes the old one, so a table saved since (Mirvane's work on the
  // new set) may stay as it is, when the old one still aside beside it
  // shows that this very file was switched (not a link pointed elsewhere
  // since); the old table still in place says the new one was lost.
  if (!d.exists) return gone;
  if (forward) {
    if (d.asNew) return none;
    if (d.asOld) return stagingLost;
    return a.exists && a.asOld ? none : changed;
  }
  if (d.Other()) return changed;
  if (a.exists && !a.asOld) return asideLost;
  if ((d.asNew && a.exists) || d.asOld) return none;  // to put back, or put back already
  return asideLost;
}

std::string RefusalMessage(const fs::path& folder, bool forward, const std::string& table, const Obstacle& obstacle) {
  std::string message = std::string("No se puede ") + (forward ? "completar" : "deshacer") +
                        " la sustitución de tablas que quedó a medias en la carpeta de intercambio " + Named(folder) +
                        ": " + obstacle.cause + ". No se ha cambiado nada.";
  if (obstacle.tableChanged) {
    message += " Para no perder la tabla " + table + " tal como está ahora, haga una copia de " + FileName(table) + ".";
  }
  return message + " Para seguir, borre el archivo " + std::string(kJournalName) +
         " de esa carpeta y exporte de nuevo desde SAGA: puede que las tablas de la carpeta mezclen ahora "
         "anteriores y nuevas.";
}

std::string ForeignJournalMessage(const fs::path& folder, const std::string& reason) {
  return "En la carpeta de intercambio " + Named(folder) + " hay un archivo " + std::string(kJournalName) +
         " que Pontexa no puede usar: " + reason +
         ". No se ha cambiado nada. Si ninguna transferencia de Pontexa quedó a medias en esa carpeta, borre ese "
         "archivo y vuelva a intentarlo.";
}

// ---------------------------------------------------------------------------
// A dead run's files

// Staging files and old tables aside that no journal names are a dead run's
// (their tokens say which), in the folder and beside the files its tables
// link to; and the temporaries of a journal that was being written.
struct Stray {
  std::vector<fs::path> files;
  std::vector<std::string> tokens;
};

void Collect(const fs::path& path, std::string_view token, Stray& stray) {
  stray.files.push_back(path);
  if (!token.empty() && std::find(stray.tokens.begin(), stray.tokens.end(), token) == stray.tokens.end())
    stray.tokens.emplace_back(token);
}

Stray StrayFiles(const fs::path& folder) {
  Stray stray;
  std::vector<std::pair<std::string, fs::path>> linked;  // table, the folder its link leads to
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return stray;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::string name = platform::Utf8(it->path().filename());
    if (const std::string_view token = detail::SwitchFileToken(name); !token.empty()) Collect(it->path(), token, stray);
    if (detail::IsJournalTemporary(name)) Collect(it->path(), {}, stray);
    std::error_code ignored;
    const std::string upper = detail::AsciiUpper(name);
    if (it->is_symlink(ignored) && upper.ends_with(".DBF") &&
        records::IsTableName(upper.substr(0, upper.size() - 4))) {
      try {
        const fs::path there = platform::FinalTarget(it->path()).parent_path();
        if (there != folder) linked.emplace_back(upper.substr(0, upper.size() - 4), there);
      } catch (const pontexa::Error&) {
        // A loop of links leads nowhere: nothing of ours lies there.
      }
    }
  }
  for (const auto& [table, there] : linked) {
    fs::directory_iterator beside(there, error);
    if (error) continue;
    for (const fs::directory_iterator end; beside != end; beside.increment(error)) {
      if (error) break;
      const std::string name = platform::Utf8(beside->path().filename());
      for (const bool aside : {false, true}) {
        if (const std::string_view token = detail::TokenOf(name, table, aside); !token.empty())
          Collect(beside->path(), token, stray);
      }
    }
  }
  return stray;
}

// ---------------------------------------------------------------------------
// Recovery

// What the folder holds of an interrupted replacement.
struct Interrupted {
  PendingReplacement report;  // complete unless the journal is read
  std::optional<Journal> journal;
};

Interrupted ReadInterrupted(const fs::path& folder) {
  Interrupted found;
  try {
    found.journal = detail::ReadJournal(folder);
  } catch (const detail::Unreadable& foreign) {
    found.report.action = PendingReplacement::Action::Refuse;
    found.report.message = ForeignJournalMessage(folder, foreign.reason);
    return found;
  } catch (const pontexa::Error& failure) {
    found.report.action = PendingReplacement::Action::Refuse;
    found.report.message = "No se puede leer el diario de la sustitución de tablas que quedó a medias en la carpeta "
                           "de intercambio " + Named(folder) + ": " + failure.what() + ". No se ha cambiado nada.";
    return found;
  }
  if (!found.journal) {
    Stray stray = StrayFiles(folder);
    if (!stray.files.empty()) found.report.action = PendingReplacement::Action::DiscardLeftovers;
    found.report.tokens = std::move(stray.tokens);
    return found;
  }
  found.report.tokens = {found.journal->token};
  for (const detail::JournalLine& line : found.journal->lines) found.report.tables.push_back(line.table);
  return found;
}

// Whether each table is still what the journal's switch left, so that it may
// go on its way: `report` says Complete, Undo or Refuse.
void Judge(const fs::path& folder, const Journal& journal, const std::vector<Entry>& entries,
           PendingReplacement& report) {
  const bool forward = !journal.backward;
  for (const Entry& entry : entries) {
    Obstacle obstacle;
    try {
      obstacle = Problem(folder, entry, forward);
    } catch (const pontexa::Error& failure) {
      obstacle.cause = "la tabla " + entry.table + " no se puede examinar: " + failure.what();
    }
    if (!obstacle.cause.empty()) {
      report.action = PendingReplacement::Action::Refuse;
      report.message = RefusalMessage(folder, forward, entry.table, obstacle);
      return;
    }
  }
  report.action = forward ? PendingReplacement::Action::Complete : PendingReplacement::Action::Undo;
}

std::vector<Entry> ResolveAll(const fs::path& folder, const Journal& journal) {
  std::vector<Entry> entries;
  for (const detail::JournalLine& line : journal.lines) entries.push_back(detail::Resolve(folder, line, journal.token));
  return entries;
}

// Each table's file locked while it is judged and switched: Mirvane saving
// one in between would otherwise be lost all the same.
void LockEach(const fs::path& folder, const std::vector<Entry>& entries, bool forward,
              const PendingReplacement& report, platform::LocksUntilRenamed& locks) {
  try {
    for (const Entry& entry : entries) {
      if (!Exists(entry.destination)) continue;
      const fs::path real = platform::FinalTarget(entry.destination);
      if (!fs::is_regular_file(real)) continue;  // judged below
      std::optional<platform::FileLock> lock = platform::FileLock::TryExclusive(real);
      if (!lock) {
        throw TableError(RefusalMessage(folder, forward, entry.table,
                                        {"la tabla " + entry.table + " está en uso por otro programa", false}));
      }
      locks.Add(std::move(*lock));
    }
  } catch (const TableError&) {
    throw;
  } catch (const pontexa::Error& failure) {
    throw TableError(RefusalMessage(folder, forward, report.tables.front(), {failure.what(), false}));
  }
}

}  // namespace

PendingReplacement InspectInterruptedReplacement(const fs::path& given) {
  const fs::path folder = NormalFolderPath(given);
  Interrupted found = ReadInterrupted(folder);
  if (!found.journal) return found.report;
  try {
    Judge(folder, *found.journal, ResolveAll(folder, *found.journal), found.report);
  } catch (const pontexa::Error& failure) {
    found.report.action = PendingReplacement::Action::Refuse;
    found.report.message =
        RefusalMessage(folder, !found.journal->backward, found.report.tables.front(), {failure.what(), false});
  }
  return found.report;
}

bool InterruptedReplacementPending(const fs::path& folder) {
  return InspectInterruptedReplacement(folder).action != PendingReplacement::Action::None;
}

void RecoverInterruptedReplacement(const fs::path& given, SwitchKeeper* keeper) {
  const fs::path folder = NormalFolderPath(given);
  Interrupted found = ReadInterrupted(folder);
  if (found.report.action == PendingReplacement::Action::Refuse) throw TableError(found.report.message);
  if (found.journal) {
    const Journal& journal = *found.journal;
    const bool forward = !journal.backward;
    std::vector<Entry> entries;
    platform::LocksUntilRenamed locks;
    try {
      entries = ResolveAll(folder, journal);
    } catch (const pontexa::Error& failure) {
      throw TableError(RefusalMessage(folder, forward, found.report.tables.front(), {failure.what(), false}));
    }
    LockEach(folder, entries, forward, found.report, locks);
    Judge(folder, journal, entries, found.report);
    if (found.report.action == PendingReplacement::Action::Refuse) throw TableError(found.report.message);
    locks.Renaming();

    platform::InterruptsDeferred deferred;
    std::string forwardFailure;
    if (forward) {
      try {
        for (const Entry& entry : entries) detail::SwitchOne(entry);
        detail::Finish(folder, entries, journal.token, keeper);
      } catch (const pontexa::Error& failure) {
        forwardFailure = failure.what();
      }
    }
    if (!forward || !forwardFailure.empty()) {
      try {
        detail::Undo(folder, entries, journal.token, keeper);
      } catch (const pontexa::Error& failure) {
        throw TableError("No se pudo completar ni deshacer la sustitución interrumpida de las tablas en " +
                         Named(folder) + ": " + (forwardFailure.empty() ? "" : forwardFailure + "; ") +
                         failure.what());
      }
    }
  }
  // A run that died before its commit point replaced nothing: whoever kept
  // a copy for it hears so while its files still tell, then they go.
  const Stray stray = StrayFiles(folder);
  if (keeper) {
    for (const std::string& token : stray.tokens) keeper->Finished(token, false);
  }
  for (const fs::path& path : stray.files) platform::RemoveFileQuietly(path);
}

}  // namespace pontexa::tables
