/*
 * Maps a Windows path on drive C onto the folder DriveCRoot() gives. It walks the path one
 * component at a time and matches each existing component without regard to case through
 * FindIgnoringCase. Once a component is missing, it and every later one are appended as written. A
 * path on another drive is returned as given.
 */
#include "platform/windows_drive.h"

#include <string>

#include "platform/names_ignoring_case.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {

// DriveCRoot() is each system's (posix/process.cpp, windows/process.cpp).

fs::path MapWindowsPath(std::string_view windowsPath) {
  std::string_view rest = windowsPath;
  // Only "C:" or "c:" is dropped here; a path with no drive letter at all is also mapped as if it
  // were on C.
  if (rest.size() >= 2 && (rest[0] == 'c' || rest[0] == 'C') && rest[1] == ':') {
    rest.remove_prefix(2);
  } else if (rest.size() >= 2 && rest[1] == ':') {
    // Another drive's path comes back unchanged, with no mapping.
    return PathFromUtf8(windowsPath);  // another drive: nothing stands for it
  }
  fs::path current = DriveCRoot();
  bool existing = true;
  while (!rest.empty()) {
    // Both separators split, so "c:\a/b" gives the components "a" and "b".
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    // Empty and "." components are skipped, so "c:\a\\b" maps like "c:\a\b"; ".." has no special
    // meaning and is matched or appended like any name.
    if (part.empty() || part == ".") continue;
    // Nothing can exist under a missing folder, so after the first miss no more lookups are made.
    // For example, "c:\QORDA\new\x" with "Qorda" on disk gives root/Qorda/new/x.
    if (existing) {
      if (auto found = FindIgnoringCase(current, part)) {
        current = *found;
        continue;
      }
      existing = false;
    }
    current /= PathFromUtf8(part);
  }
  return current;
}

}  // namespace pontexa::platform
