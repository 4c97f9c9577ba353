/*
 * Answers questions about files without changing them: where a chain of symbolic links ends,
 * whether a file may be replaced, and whether a folder takes new files. The portable checks run
 * here first; what only the system can tell is asked of the probes in detail. FinalTarget has a
 * non-throwing form and a throwing wrapper that turns its loop error into a FileError.
 */
#include "platform/file_probes.h"

#include <cerrno>

#include "platform/detail/probes.h"
#include "platform/files.h"
#include "platform/system_errors.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

}  // namespace

fs::path FinalTarget(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::path current = path;
  // Hops 0 to 40 allow a chain of up to 40 links; a 41st link in a row ends the loop and reports a
  // loop.
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    std::error_code ignored;
    if (!fs::is_symlink(fs::symlink_status(current, ignored))) return current;
    const fs::path next = fs::read_symlink(current, ignored);
    if (ignored) return current;  // let whoever opens it report what is wrong
    // A relative target counts from the link's folder: "a/b" pointing to "../c" gives "c".
    current = next.is_absolute() ? next : (current.parent_path() / next).lexically_normal();
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return path;
}

fs::path FinalTarget(const fs::path& path) {
  std::error_code error;
  fs::path target = FinalTarget(path, error);
  if (error) {
    // Any error from the other form means too many links, so ELOOP's text is the reason.
    std::string reason = ErrnoText(ELOOP);
    throw FileError("No se llega a ningún archivo desde " + Quoted(path) + ": " + reason, reason);
  }
  return target;
}

void RequireReplaceable(const fs::path& path) {
  const std::string what = "No se puede reemplazar " + Quoted(path);
  // KindAt does not follow a last link, so a symbolic link falls to the default and is refused as
  // not a normal file.
  switch (detail::KindAt(path)) {
    case detail::EntryKind::Missing: return;
    case detail::EntryKind::File: break;
    case detail::EntryKind::Folder: throw Error(what + ": es una carpeta, no un archivo");
    default: throw Error(what + ": no es un archivo normal");
  }
  if (IsReadOnlyFile(path)) throw Error(what + ": el archivo es de solo lectura");
  detail::RequireReplaceableHere(path, what);
}

std::string WhyFolderTakesNoNewFiles(const fs::path& folder) {
  // An empty folder, as the parent of a bare file name, means the current folder.
  const auto refusal = detail::FolderRefusesNewFiles(folder.empty() ? fs::path(".") : folder);
  return refusal ? detail::SystemErrorText(*refusal) : std::string();
}

bool FolderTakesNewFiles(const fs::path& folder) { return WhyFolderTakesNoNewFiles(folder).empty(); }

}  // namespace pontexa::platform
