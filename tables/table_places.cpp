#include "tables/detail/switch.h"

// Where each table's file is, and whether it may be replaced now.

#include <algorithm>
#include <system_error>

#include "platform/error_context.h"
#include "platform/file_probes.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/names_ignoring_case.h"
#include "platform/utf8_path.h"
#include "tables/dbf_header.h"
#include "tables/table.h"

namespace fs = std::filesystem;

namespace pontexa::tables::detail {

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

Place PlaceOf(const fs::path& folder, std::string_view table) {
  Place place;
  place.name = folder / FileName(table);
  std::error_code error;
  place.linked = fs::is_symlink(fs::symlink_status(place.name, error));
  // A loop leaves `real` a link, which LinkProblem names as such.
  place.real = place.linked ? platform::FinalTarget(place.name, error) : place.name;
  return place;
}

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
  } else if (!AsciiUpper(platform::Utf8(place.real.filename())).ends_with(".DBF")) {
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

namespace {

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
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
    if (name == own || !name.ends_with(".DBF") || name.starts_with(".")) continue;
    std::error_code ignored;
    if (!fs::equivalent(it->path(), real, ignored)) continue;
    throw TableError("Las tablas " + std::string(table) + " y " + name.substr(0, name.size() - 4) +
                     " son el mismo archivo (" + platform::Quoted(real) +
                     "): una es un enlace a la otra. Cada tabla necesita su propio archivo; quite el enlace y "
                     "vuelva a intentarlo.");
  }
}

}  // namespace

void RequireLinkToTable(std::string_view table, const Place& place) {
  const std::string problem = LinkProblem(table, place, false);
  if (!problem.empty()) {
    throw TableError(Capitalized(problem) +
                     ": Pontexa no sustituye a través de un enlace ningún otro archivo. Corrija o quite el enlace.");
  }
}

void CheckAndLock(const fs::path& folder, const std::string& table, const Place& place, bool removal,
                  platform::LocksUntilRenamed& locks) {
  if (!removal) RequireLinkToTable(table, place);  // a removal takes the link away, not what it names
  RequireOwnFile(folder, table, place.real);
  std::vector<fs::path> olds = platform::AllSpellings(folder, FileName(table));
  if (place.real.parent_path() != folder && Exists(place.real)) olds.push_back(place.real);
  std::vector<fs::path> reals;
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
    locks.Add(std::move(*lock));
  }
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
    platform::RemoveFileQuietly(other);
  }
  for (const fs::path& index : platform::AllSpellings(folder, std::string(table) + ".MDX")) platform::RemoveFileQuietly(index);
}

}  // namespace pontexa::tables::detail
