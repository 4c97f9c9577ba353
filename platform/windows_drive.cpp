#include "platform/windows_drive.h"

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/names_ignoring_case.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

#ifndef _WIN32
std::optional<std::string> NonEmptyEnv(const char* name) {
  auto value = GetEnv(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}
#endif

}  // namespace

fs::path DriveCRoot() {
#ifdef _WIN32
  return fs::path("C:\\");
#else
  if (auto drive = NonEmptyEnv("PONTEXA_UNIDAD_C")) return PathFromUtf8(*drive);
  if (auto prefix = NonEmptyEnv("WINEPREFIX")) return PathFromUtf8(*prefix) / "drive_c";
  const auto home = NonEmptyEnv("HOME");
  return (home ? PathFromUtf8(*home) : fs::path(".")) / ".wine" / "drive_c";
#endif
}

fs::path MapWindowsPath(std::string_view windowsPath) {
  std::string_view rest = windowsPath;
  if (rest.size() >= 2 && (rest[0] == 'c' || rest[0] == 'C') && rest[1] == ':') {
    rest.remove_prefix(2);
  } else if (rest.size() >= 2 && rest[1] == ':') {
    return PathFromUtf8(windowsPath);  // another drive: nothing stands for it
  }
  fs::path current = DriveCRoot();
  bool existing = true;
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (part.empty() || part == ".") continue;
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
