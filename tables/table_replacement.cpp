#include "tables/table_replacement.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <system_error>

#include "platform/error_context.h"
#include "platform/file_probes.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/locks.h"
#include "platform/names_ignoring_case.h"
#include "platform/utf8_path.h"
#include "tables/dbf_header.h"
#include "tables/table.h"
#include "text/cp1252.h"

namespace fs = std::filesystem;

namespace pontexa::tables {

struct TableReplacement::Entry {
  std::string table;  // "ASIGNOMT"
  bool removal = false;
  // The file replaced: TABLE.DBF in the folder, or the file it links to; for
  // a removal TABLE.DBF itself, link or not.
  fs::path destination;
  fs::path staging;  // beside `destination`; empty for a removal
  fs::path aside;    // beside `destination`
  bool hadOld = false;  // the destination existed when the switch began
  std::optional<FileDigest> oldContent, newContent;
};

namespace {

using Entry = TableReplacement::Entry;

// Names the files of a replacement past its commit point: while it exists,
// the staging files it names are the tables' real content, and the old
// tables set aside are kept until the switch is finished or undone.
constexpr std::string_view kJournalName = "PONTEXA.DIARIO";
constexpr std::string_view kJournalHeader = "PONTEXA-DIARIO 3";
constexpr std::string_view kForward = "SUSTITUIR";  // the switch goes on
constexpr std::string_view kBackward = "DESHACER";  // the old set is being put back
constexpr std::string_view kNone = "-";             // a field with nothing to say
constexpr std::size_t kJournalFields = 9;
// A journal names six tables in well under a kilobyte: a larger file is none
// of ours, and is not read further.
constexpr std::size_t kJournalLimit = 64 * 1024;
// ".ASIGNOMT.DBF" + one of these + the run's token (kTokenDigits hex digits).
constexpr std::string_view kStagingMark = ".pontexa-nuevo.";
constexpr std::string_view kAsideMark = ".pontexa-viejo.";
constexpr std::size_t kTokenDigits = 16;
// AtomicFile's temporaries of the journal, should a crash leave one behind.
constexpr std::string_view kJournalTemporaryPrefix = ".PONTEXA.DIARIO.pontexa.";
constexpr std::string_view kTemporarySuffix = ".tmp";

bool IsTableName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsLowerHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

bool IsToken(std::string_view text) { return text.size() == kTokenDigits && IsLowerHex(text); }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

std::string NewToken() {
  std::random_device device;
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token(kTokenDigits, '0');
  std::uint64_t bits = random();
  for (char& c : token) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return token;
}

// The names the switch gives the files of the table `table`.
std::string FileName(std::string_view table) { return std::string(table) + ".DBF"; }
std::string StagingName(std::string_view table, std::string_view token) {
  return "." + FileName(table) + std::string(kStagingMark) + std::string(token);
}
std::string AsideName(std::string_view table, std::string_view token) {
  return "." + FileName(table) + std::string(kAsideMark) + std::string(token);
}

// The token of `name` when it is `mark`'s file of `table` (".ASIGNOMT.DBF" +
// mark + token); empty otherwise.
std::string_view TokenOf(std::string_view name, std::string_view table, std::string_view mark) {
  const std::string prefix = "." + FileName(table) + std::string(mark);
  if (!name.starts_with(prefix) || !IsToken(name.substr(prefix.size()))) return {};
  return name.substr(prefix.size());
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

void RemoveQuietly(const fs::path& path) { platform::RemoveFileQuietly(path); }

std::string Named(const fs::path& folder) { return platform::Quoted(folder); }

// ---------------------------------------------------------------------------
// Where a table's file is

// TABLE.DBF in the folder, and the file it stands for.
struct Place {
  fs::path name;  // folder/TABLE.DBF
  fs::path real;  // `name`, or the file the link `name` finally names
  bool linked = false;
};

Place PlaceOf(const fs::path& folder, std::string_view table) {
  Place place;
  place.name = folder / FileName(table);
  std::error_code error;
  place.linked = fs::is_symlink(fs::symlink_status(place.name, error));
  // A loop leaves `real` a link, which LinkProblem names as such.
  place.real = place.linked ? platform::FinalTarget(place.name, error) : place.name;
  return place;
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Why the link `place` of `table` must not be replaced through: only a
// dBase table is, so that a link made by hand (the folder is writable by
// every user of a school computer) never makes Pontexa overwrite or delete
// another file. A missing target passes when `mayBeMissing` (a recovery
// whose old table is aside). Empty when the table is no link or may be.
std::string LinkProblem(std::string_view table, const Place& place, bool mayBeMissing) {
  if (!place.linked) return {};
  const std::string head = "la tabla " + std::string(table) + " es un enlace simbólico a " + platform::Quoted(place.real);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(place.real, error);
  if (fs::is_symlink(status)) return head + ", que no lleva a ningún archivo (los enlaces forman un bucle)";
  if (!fs::exists(status)) return mayBeMissing ? std::string() : head + ", que no existe";
  std::string why;
  if (!fs::is_regular_file(status)) {
    why = "no es un archivo normal";
  } else if (!EndsWith(AsciiUpper(platform::Utf8(place.real.filename())), ".DBF")) {
    why = "su nombre no termina en .DBF";
  } else {
    try {
      (void)dbf::ParseHeader(platform::ReadFile(place.real));
    } catch (const dbf::FormatError& failure) {
      why = failure.what();
    } catch (const pontexa::Error& failure) {
      return head + ", que no se puede leer: " + failure.what();
    }
  }
  return why.empty() ? std::string() : head + ", que no es una tabla dBase (" + why + ")";
}

void RequireLinkToTable(std::string_view table, const Place& place) {
  const std::string problem = LinkProblem(table, place, false);
  if (!problem.empty()) {
    throw TableError(Capitalized(problem) +
                     ": Pontexa no sustituye a través de un enlace ningún otro archivo. Corrija o quite el enlace.");
  }
}

// Throws TableError when the file of `table` is also another table's in the
// folder (a link from one to the other, or two names of one file):
// replacing one would replace or keep the other wrongly.
void RequireOwnFile(const fs::path& folder, std::string_view table, const fs::path& real) {
  std::error_code error;
  if (!fs::exists(real, error)) return;
  const std::string own = FileName(table);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = AsciiUpper(platform::Utf8(it->path().filename()));
    if (name == own || !EndsWith(name, ".DBF") || name.starts_with(".")) continue;
    std::error_code ignored;
    if (!fs::equivalent(it->path(), real, ignored)) continue;
    throw TableError("Las tablas " + std::string(table) + " y " + name.substr(0, name.size() - 4) +
                     " son el mismo archivo (" + platform::Quoted(real) +
                     "): una es un enlace a la otra. Cada tabla necesita su propio archivo; quite el enlace y "
                     "vuelva a intentarlo.");
  }
}

// Every file the new `table` would replace (each spelling in the folder, and
// what a link names), checked and locked: TableError naming the table when
// one of them cannot be replaced now.
std::vector<platform::FileLock> CheckAndLock(const fs::path& folder, const std::string& table, const Place& place,
                                             bool removal) {
  if (!removal) RequireLinkToTable(table, place);  // a removal takes the link away, not what it names
  RequireOwnFile(folder, table, place.real);
  std::vector<fs::path> olds = platform::AllSpellings(folder, FileName(table));
  if (place.real.parent_path() != folder && Exists(place.real)) olds.push_back(place.real);
  std::vector<fs::path> reals;
  std::vector<platform::FileLock> locks;
  for (const fs::path& existing : olds) {
    const fs::path real = platform::FinalTarget(existing);
    if (std::find(reals.begin(), reals.end(), real) != reals.end()) continue;  // a link and what it names
    reals.push_back(real);
    try {
      platform::RequireReplaceable(real);
    } catch (const platform::FileInUseError&) {
      throw TableError("La tabla " + table + " está en uso por otro programa");
    } catch (const pontexa::Error& error) {
      throw TableError("No se puede sustituir la tabla " + table + ": " + error.what());
    }
    std::optional<platform::FileLock> lock;
    try {
      lock = platform::FileLock::TryExclusive(real);
    } catch (const pontexa::Error& error) {
      throw TableError(WithContext("No se puede abrir la tabla " + table, platform::Quoted(real), error.what()));
    }
    if (!lock) throw TableError("La tabla " + table + " está en uso por otro programa");
    locks.push_back(std::move(*lock));
  }
  return locks;
}

// Removes what would sit beside the new TABLE.DBF: the same name in another
// letter case and the index file in any case. Failures are ignored, as the
// old files are only in the way of readers that match names loosely.
void RemoveOldVariants(const fs::path& folder, std::string_view table) {
  const std::string exact = FileName(table);
  const fs::path wanted = folder / exact;
  for (const fs::path& other : platform::AllSpellings(folder, exact)) {
    if (platform::Utf8(other.filename()) == exact) continue;
    std::error_code error;
    // Where names ignore case (Windows), the switch replaced the old file
    // under its old spelling: that is the new table, to be renamed, not removed.
    if (fs::equivalent(other, wanted, error)) {
      try {
        platform::RenameOver(other, wanted);
      } catch (const pontexa::Error&) {
        // Readers match the name without regard to case; only the spelling stays.
      }
      continue;
    }
    RemoveQuietly(other);
  }
  for (const fs::path& index : platform::AllSpellings(folder, std::string(table) + ".MDX")) RemoveQuietly(index);
}

// ---------------------------------------------------------------------------
// The journal: one line per table, files by bare name only, so that the
// folder may be reached by another path next time (C:\QORDA under Wine and
// its Linux path) and both builds read what either wrote.
//
//   TABLA  staging|-  TABLA.DBF  aside  1|0  old size|-  old hash|-  new size|-  new hash|-

std::string DigestFields(const std::optional<FileDigest>& digest) {
  if (!digest) return std::string(kNone) + "\t" + std::string(kNone);
  char size[24];
  const auto written = std::to_chars(size, size + sizeof size, digest->size);
  return std::string(size, written.ptr) + "\t" + digest->hash;
}

std::string JournalText(const std::vector<Entry>& entries, bool backward) {
  std::string text = std::string(kJournalHeader) + "\n" + std::string(backward ? kBackward : kForward) + "\n";
  for (const Entry& entry : entries) {
    text += entry.table + "\t" + (entry.removal ? std::string(kNone) : platform::Utf8(entry.staging.filename())) +
            "\t" + FileName(entry.table) + "\t" + platform::Utf8(entry.aside.filename()) + "\t" +
            (entry.hadOld ? "1" : "0") + "\t" + DigestFields(entry.oldContent) + "\t" +
            DigestFields(entry.newContent) + "\n";
  }
  return text;
}

void WriteJournal(const fs::path& folder, const std::vector<Entry>& entries, bool backward) {
  platform::AtomicFile file(folder / std::string(kJournalName));
  file.Write(JournalText(entries, backward));
  file.Commit();
}

// One line of the journal, checked.
struct JournalLine {
  std::string table;
  bool removal = false;
  bool hadOld = false;
  std::string token;
  std::optional<FileDigest> oldContent, newContent;
};

struct Journal {
  bool backward = false;
  std::vector<JournalLine> lines;
};

// Why a journal is none that Pontexa wrote.
struct Unreadable {
  std::string reason;
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A field of a foreign journal as a message may show it: printable ASCII,
// and not much of it.
std::string Shown(std::string_view field) {
  std::string shown;
  for (char c : field.substr(0, 60)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (field.size() > 60) shown += "...";
  return "'" + shown + "'";
}

std::optional<FileDigest> ParseDigest(std::string_view size, std::string_view hash, bool& valid) {
  valid = true;
  if (size == kNone && hash == kNone) return std::nullopt;
  FileDigest digest;
  const auto read = std::from_chars(size.data(), size.data() + size.size(), digest.size);
  valid = !size.empty() && size[0] != '-' && read.ec == std::errc() && read.ptr == size.data() + size.size() &&
          IsHashHex(hash);
  digest.hash = std::string(hash);
  return digest;
}

Journal ParseJournal(std::string_view content) {
  std::vector<std::pair<std::size_t, std::string_view>> lines;  // line number, text
  std::size_t number = 0;
  for (std::string_view line : Split(content, '\n')) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows by hand, or copied there
    if (!line.empty()) lines.emplace_back(number, line);
  }
  if (lines.empty() || lines[0].second != kJournalHeader)
    throw Unreadable{"su primera línea no es '" + std::string(kJournalHeader) + "'"};
  if (lines.size() < 2 || (lines[1].second != kForward && lines[1].second != kBackward))
    throw Unreadable{"su segunda línea no es " + std::string(kForward) + " ni " + std::string(kBackward)};
  Journal journal;
  journal.backward = lines[1].second == kBackward;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string at = "la línea " + std::to_string(lines[i].first);
    const std::vector<std::string_view> fields = Split(lines[i].second, '\t');
    if (fields.size() != kJournalFields)
      throw Unreadable{at + " no tiene los " + std::to_string(kJournalFields) + " campos que escribe Pontexa"};
    JournalLine line;
    if (!IsTableName(fields[0])) throw Unreadable{at + " no empieza por el nombre de una tabla"};
    line.table = std::string(fields[0]);
    const auto notOurs = [&](std::string_view field) {
      return Unreadable{at + " nombra el archivo " + Shown(field) +
                        ", que no es de los que Pontexa prepara en la carpeta para la tabla " + line.table};
    };
    line.token = std::string(TokenOf(fields[3], line.table, kAsideMark));
    if (line.token.empty()) throw notOurs(fields[3]);
    line.removal = fields[1] == kNone;
    if (!line.removal && TokenOf(fields[1], line.table, kStagingMark) != line.token) throw notOurs(fields[1]);
    if (fields[2] != FileName(line.table)) throw notOurs(fields[2]);
    if (fields[4] != "0" && fields[4] != "1") throw Unreadable{at + " no dice si la tabla existía (0 o 1)"};
    line.hadOld = fields[4] == "1";
    bool valid = false;
    line.oldContent = ParseDigest(fields[5], fields[6], valid);
    if (!valid || line.oldContent.has_value() != line.hadOld)
      throw Unreadable{at + " no da el tamaño y la huella de la tabla anterior como los escribe Pontexa"};
    line.newContent = ParseDigest(fields[7], fields[8], valid);
    if (!valid || line.newContent.has_value() == line.removal || (line.removal && !line.hadOld))
      throw Unreadable{at + " no da el tamaño y la huella de la tabla nueva como los escribe Pontexa"};
    for (const JournalLine& earlier : journal.lines) {
      if (earlier.table == line.table) throw Unreadable{at + " nombra otra vez la tabla " + line.table};
      if (earlier.token != line.token) throw Unreadable{at + " es de otra sustitución que las anteriores"};
    }
    journal.lines.push_back(std::move(line));
  }
  if (journal.lines.empty()) throw Unreadable{"no nombra ninguna tabla"};
  return journal;
}

// The journal's bytes, read no further than a journal of ours can go.
std::string ReadJournalBytes(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  if (fs::is_symlink(status)) throw Unreadable{"es un enlace simbólico, no el archivo que escribe Pontexa"};
  if (!fs::is_regular_file(status)) throw Unreadable{"no es un archivo normal"};
  std::string content;
  bool tooLarge = false;
  platform::ReadFileInPieces(file, 4096, [&](std::string_view piece) {
    tooLarge = content.size() + piece.size() > kJournalLimit;
    if (!tooLarge) content += piece;
    return !tooLarge;
  });
  if (tooLarge) throw Unreadable{"es demasiado grande para ser un diario de Pontexa (más de 64 KB)"};
  return content;
}

// The files of a journal's line in `folder` as they are now: a link is
// followed from the folder again, never taken from the journal.
Entry Resolve(const fs::path& folder, const JournalLine& line) {
  Entry entry;
  entry.table = line.table;
  entry.removal = line.removal;
  entry.hadOld = line.hadOld;
  entry.oldContent = line.oldContent;
  entry.newContent = line.newContent;
  if (line.removal) {
    entry.destination = folder / FileName(line.table);
    entry.aside = folder / AsideName(line.table, line.token);
  } else {
    const fs::path real = PlaceOf(folder, line.table).real;
    entry.destination = real;
    entry.staging = real.parent_path() / StagingName(line.table, line.token);
    entry.aside = real.parent_path() / AsideName(line.table, line.token);
  }
  return entry;
}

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
    return d.exists || a.exists ? none : gone;  // only aside: moved there, where hard links fail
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
// The switch, each way

// One table: the old one kept aside (a second name, or moved there), then the
// new one renamed into place. Safe to repeat after an interruption. A
// failure names the table, never the hidden files the user does not know.
void SwitchOne(const Entry& entry) {
  try {
    if (entry.removal) {
      if (Exists(entry.destination)) platform::RenameOver(entry.destination, entry.aside);
      return;
    }
    if (!Exists(entry.staging)) return;  // already in place
    if (entry.hadOld && Exists(entry.destination) && !Exists(entry.aside))
      platform::KeepAside(entry.destination, entry.aside);
    platform::RenameOver(entry.staging, entry.destination);
  } catch (const platform::FileError& failure) {
    throw TableError(std::string(entry.removal ? "No se puede quitar" : "No se puede sustituir") + " la tabla " +
                     entry.table + " (" + platform::Quoted(entry.destination) + "): " + failure.Reason());
  }
}

// One table back as it was. Safe to repeat after an interruption.
void UndoOne(const Entry& entry) {
  try {
    if (entry.removal) {
      if (Exists(entry.aside)) {
        if (Exists(entry.destination)) RemoveQuietly(entry.aside);  // never moved
        else platform::RenameOver(entry.aside, entry.destination);
      }
      return;
    }
    if (Exists(entry.staging)) {
      // Never switched: the old table is in place, or moved aside just now.
      if (Exists(entry.aside)) {
        if (Exists(entry.destination)) RemoveQuietly(entry.aside);  // a second name of the same file
        else platform::RenameOver(entry.aside, entry.destination);
      }
      RemoveQuietly(entry.staging);
      return;
    }
    if (Exists(entry.aside)) {
      platform::RenameOver(entry.aside, entry.destination);
    } else if (!entry.hadOld) {
      RemoveQuietly(entry.destination);  // there was no old table: the new one goes
    }
  } catch (const platform::FileError& failure) {
    throw TableError("No se puede volver a poner la tabla " + entry.table + " anterior (" +
                     platform::Quoted(entry.destination) + "): " + failure.Reason());
  }
}

void SyncFolders(const fs::path& folder, const std::vector<Entry>& entries) {
  platform::SyncFolder(folder);
  for (const Entry& entry : entries)
    if (entry.destination.parent_path() != folder) platform::SyncFolder(entry.destination.parent_path());
}

// Past the switch: the old tables and their neighbours go, then the journal.
void Finish(const fs::path& folder, const std::vector<Entry>& entries) {
  SyncFolders(folder, entries);
  for (const Entry& entry : entries) {
    RemoveQuietly(entry.aside);
    RemoveOldVariants(folder, entry.table);
  }
  RemoveQuietly(folder / std::string(kJournalName));
  platform::SyncFolder(folder);
}

// Puts the old set back: the journal first says so, so that a crash half-way
// goes on backwards. Throws when a table cannot be put back.
void Undo(const fs::path& folder, const std::vector<Entry>& entries) {
  WriteJournal(folder, entries, true);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) UndoOne(*it);
  SyncFolders(folder, entries);
  RemoveQuietly(folder / std::string(kJournalName));
  platform::SyncFolder(folder);
}

// ---------------------------------------------------------------------------
// A dead run's files

// One of the staging or aside files the switch makes, for any table and run.
bool IsSwitchFile(std::string_view name) {
  for (std::string_view mark : {kStagingMark, kAsideMark}) {
    const std::size_t at = name.find(mark);
    if (!name.starts_with(".") || at == std::string_view::npos || at < 6 || !EndsWith(name.substr(0, at), ".DBF"))
      continue;
    if (IsTableName(name.substr(1, at - 5)) && IsToken(name.substr(at + mark.size()))) return true;
  }
  return false;
}

bool IsJournalTemporary(std::string_view name) {
  if (!name.starts_with(kJournalTemporaryPrefix) || !EndsWith(name, kTemporarySuffix)) return false;
  const std::string_view hex =
      name.substr(kJournalTemporaryPrefix.size(), name.size() - kJournalTemporaryPrefix.size() - kTemporarySuffix.size());
  return hex.size() <= kTokenDigits && IsLowerHex(hex);
}

// Staging files and old tables aside that no journal names are a dead run's:
// in the folder, and beside the files its tables link to.
std::vector<fs::path> StrayFiles(const fs::path& folder) {
  std::vector<fs::path> stray;
  std::vector<std::pair<std::string, fs::path>> linked;  // table, the folder its link leads to
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return stray;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::string name = platform::Utf8(it->path().filename());
    if (IsSwitchFile(name) || IsJournalTemporary(name)) stray.push_back(it->path());
    std::error_code ignored;
    const std::string upper = AsciiUpper(name);
    if (it->is_symlink(ignored) && EndsWith(upper, ".DBF") && IsTableName(upper.substr(0, upper.size() - 4))) {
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
      if (!TokenOf(name, table, kStagingMark).empty() || !TokenOf(name, table, kAsideMark).empty())
        stray.push_back(beside->path());
    }
  }
  return stray;
}

std::string UpperTableName(std::string_view tableName) {
  std::string name = text::AnsiUpperCase(tableName);
  if (EndsWith(name, ".DBF")) name.resize(name.size() - 4);
  return name;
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
  const fs::path file = folder / std::string(kJournalName);
  if (!Exists(file)) {
    if (!StrayFiles(folder).empty()) found.report.action = PendingReplacement::Action::DiscardLeftovers;
    return found;
  }
  try {
    found.journal = ParseJournal(ReadJournalBytes(file));
  } catch (const Unreadable& foreign) {
    found.report.action = PendingReplacement::Action::Refuse;
    found.report.message = ForeignJournalMessage(folder, foreign.reason);
    return found;
  } catch (const pontexa::Error& failure) {
    found.report.action = PendingReplacement::Action::Refuse;
    found.report.message = "No se puede leer el diario de la sustitución de tablas que quedó a medias en la carpeta "
                           "de intercambio " + Named(folder) + ": " + failure.what() + ". No se ha cambiado nada.";
    return found;
  }
  for (const JournalLine& line : found.journal->lines) found.report.tables.push_back(line.table);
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
  for (const JournalLine& line : journal.lines) entries.push_back(Resolve(folder, line));
  return entries;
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

void RecoverInterruptedReplacement(const fs::path& given) {
  const fs::path folder = NormalFolderPath(given);
  Interrupted found = ReadInterrupted(folder);
  if (found.report.action == PendingReplacement::Action::Refuse) throw TableError(found.report.message);
  if (found.journal) {
    const bool forward = !found.journal->backward;
    std::vector<Entry> entries;
    std::vector<platform::FileLock> locks;
    try {
      entries = ResolveAll(folder, *found.journal);
      // Held while each table is judged and switched: Mirvane saving one in
      // between would otherwise be lost all the same.
      for (const Entry& entry : entries) {
        if (!Exists(entry.destination)) continue;
        const fs::path real = platform::FinalTarget(entry.destination);
        if (!fs::is_regular_file(real)) continue;  // judged below
        std::optional<platform::FileLock> lock = platform::FileLock::TryExclusive(real);
        if (!lock) {
          throw TableError(RefusalMessage(folder, forward, entry.table,
                                          {"la tabla " + entry.table + " está en uso por otro programa", false}));
        }
        locks.push_back(std::move(*lock));
      }
    } catch (const TableError&) {
      throw;
    } catch (const pontexa::Error& failure) {
      throw TableError(RefusalMessage(folder, forward, found.report.tables.front(), {failure.what(), false}));
    }
    Judge(folder, *found.journal, entries, found.report);
    if (found.report.action == PendingReplacement::Action::Refuse) throw TableError(found.report.message);
#ifdef _WIN32
    locks.clear();  // Windows refuses to rename a file that is open, our own lock included
#endif

    platform::InterruptsDeferred deferred;
    std::string forwardFailure;
    if (forward) {
      try {
        for (const Entry& entry : entries) SwitchOne(entry);
        Finish(folder, entries);
      } catch (const pontexa::Error& failure) {
        forwardFailure = failure.what();
      }
    }
    if (!forward || !forwardFailure.empty()) {
      try {
        Undo(folder, entries);
      } catch (const pontexa::Error& failure) {
        throw TableError("No se pudo completar ni deshacer la sustitución interrumpida de las tablas en " +
                         Named(folder) + ": " + (forwardFailure.empty() ? "" : forwardFailure + "; ") +
                         failure.what());
      }
    }
  }
  for (const fs::path& path : StrayFiles(folder)) RemoveQuietly(path);
}

// ---------------------------------------------------------------------------
// The replacement

TableReplacement::TableReplacement(const fs::path& folder) : folder_(NormalFolderPath(folder)), token_(NewToken()) {
  std::error_code error;
  if (!fs::is_directory(folder_, error))
    throw TableError("No existe la carpeta de intercambio '" + platform::Utf8(folder) + "'");
  RecoverInterruptedReplacement(folder_);
}

TableReplacement::~TableReplacement() {
  if (committed_) return;
  // Past the commit point the staging files are the tables: the next
  // replacement puts them in place.
  if (Exists(folder_ / std::string(kJournalName))) return;
  for (const Entry& entry : entries_)
    if (!entry.removal) RemoveQuietly(entry.staging);
}

TableReplacement::Entry& TableReplacement::Register(std::string_view tableName, bool removal) {
  const std::string name = UpperTableName(tableName);
  if (!IsTableName(name)) throw TableError("El nombre de tabla '" + text::AnsiToUtf8(tableName) + "' no es válido");
  const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.table == name; });
  if (known != entries_.end()) {
    if (known->removal != removal)
      throw TableError("La tabla " + name + " no puede a la vez sustituirse y quitarse en una misma sustitución");
    return *known;
  }
  Entry entry;
  entry.table = name;
  entry.removal = removal;
  const Place place = PlaceOf(folder_, name);
  if (removal) {
    entry.destination = place.name;
    entry.aside = folder_ / AsideName(name, token_);
  } else {
    // A link keeps pointing where it did: the file it names is replaced.
    RequireLinkToTable(name, place);
    entry.destination = place.real;
    entry.staging = place.real.parent_path() / StagingName(name, token_);
    entry.aside = place.real.parent_path() / AsideName(name, token_);
    onInterrupt_.push_back(std::make_unique<platform::RemovedOnInterrupt>(entry.staging));
  }
  entries_.push_back(std::move(entry));
  return entries_.back();
}

fs::path TableReplacement::StagingPath(std::string_view tableName) { return Register(tableName, false).staging; }

void TableReplacement::StageRemoval(std::string_view tableName) { (void)Register(tableName, true); }

void RequireReplaceableTable(const fs::path& given, std::string_view tableName) {
  const fs::path folder = NormalFolderPath(given);
  const std::string name = UpperTableName(tableName);
  CheckAndLock(folder, name, PlaceOf(folder, name), false);
}

void TableReplacement::Commit(const BeforeCommitPoint& beforeCommitPoint) {
  if (committed_) return;
  for (const Entry& entry : entries_) {
    std::error_code error;
    if (!entry.removal && !fs::is_regular_file(entry.staging, error))
      throw TableError("No se ha escrito la nueva tabla " + entry.table + " en '" + platform::Utf8(folder_) + "'");
  }
  // Nothing is changed before every old table is known to be replaceable:
  // not held by another program, not read-only, not a folder, not a link to
  // anything but a dBase table, not another table's file.
  std::vector<platform::FileLock> locks;
  for (Entry& entry : entries_) {
    const Place place = PlaceOf(folder_, entry.table);
    for (platform::FileLock& lock : CheckAndLock(folder_, entry.table, place, entry.removal))
      locks.push_back(std::move(lock));
    if (!entry.removal && place.real != entry.destination)
      throw TableError("El enlace simbólico de la tabla " + entry.table +
                       " ha cambiado mientras se preparaba la nueva; vuelva a intentarlo");
    entry.hadOld = Exists(entry.destination);
  }
  // A table to remove that is not there needs nothing.
  std::erase_if(entries_, [](const Entry& entry) { return entry.removal && !entry.hadOld; });

  // The new tables reach the disk, all together, before the journal that
  // makes them the tables; what each file holds is recorded, so that a
  // recovery replaces only what this switch left. Each old and new table is
  // read once for it, its SHA-256 taken on the way for the hook's copy.
  for (Entry& entry : entries_) {
    try {
      if (!entry.removal) {
        platform::SyncFile(entry.staging);
        entry.newContent = DigestOfFile(entry.staging, WithSha256::Yes);
      }
      if (entry.hadOld) entry.oldContent = DigestOfFile(entry.destination, WithSha256::Yes);
    } catch (const platform::FileError& failure) {
      throw TableError("No se puede escribir la tabla " + entry.table + " en la carpeta " +
                       platform::Quoted(entry.destination.parent_path()) + ": " + failure.Reason());
    } catch (const pontexa::Error& failure) {
      throw TableError("No se puede leer la tabla " + entry.table + ": " + failure.what());
    }
  }
  if (entries_.empty()) {
    committed_ = true;
    return;
  }
  if (beforeCommitPoint) {
    std::vector<TableSwitch> switches;
    for (const Entry& entry : entries_) {
      switches.push_back({entry.table, entry.destination, entry.hadOld, entry.oldContent, entry.removal,
                          entry.staging, entry.newContent});
    }
    beforeCommitPoint(switches);
  }
#ifdef _WIN32
  // Windows refuses to rename a file that is open, our own lock included.
  locks.clear();
#endif

  // From the journal on, a signal waits for the switch, and once the journal
  // is written it no longer ends the run: the outcome is decided, and the
  // run reports it.
  platform::InterruptsDeferred deferred;
  WriteJournal(folder_, entries_, false);  // the commit point
  platform::HoldInterruptsFromNowOn();
  onInterrupt_.clear();  // the staging files are the tables now
  std::size_t switched = 0;
  try {
    for (; switched < entries_.size(); ++switched) SwitchOne(entries_[switched]);
  } catch (const pontexa::Error& failure) {
    const std::string cause = failure.what();
    try {
      Undo(folder_, entries_);
    } catch (const pontexa::Error& undoFailure) {
      throw TableError("La sustitución de las tablas en '" + platform::Utf8(folder_) +
                       "' quedó a medias y se completará la próxima vez: " + cause + "; " + undoFailure.what());
    }
    committed_ = true;  // nothing of ours is left to remove
    throw TableError("No se pudieron sustituir las tablas en '" + platform::Utf8(folder_) +
                     "'; quedan las anteriores: " + cause);
  }
  // Every rename is on disk before the journal that would redo them goes.
  Finish(folder_, entries_);
  committed_ = true;
}

}  // namespace pontexa::tables
