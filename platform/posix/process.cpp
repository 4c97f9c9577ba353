// The program and its environment, on POSIX.

#include <cstdlib>
#include <system_error>

#include <ctime>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "platform/windows_drive.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

// An empty variable counts as unset, so HOME= falls through to the next choice instead of giving a
// relative path.
std::optional<std::string> NonEmptyEnv(const char* name) {
  auto value = GetEnv(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

// std::tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1; empty when
// localtime_r cannot convert the instant.
std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch) {
  const std::time_t instant = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  if (localtime_r(&instant, &parts) == nullptr) return std::nullopt;
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // Drops argv[0], the program's own name; with argc 0 the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Linux keeps this link to the running program; an empty path when it cannot be read.
fs::path ExecutablePath() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

// The locale variables tell (text/numbers.cpp reads them).
std::optional<char> NativeDecimalSeparator() { return std::nullopt; }

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

fs::path UserDataFolder(std::string_view name) {
  std::string lower(name);
  // Only ASCII letters are lowered: "Pontexa" gives ~/.local/share/pontexa when XDG_DATA_HOME is
  // unset or not absolute.
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (const auto data = NonEmptyEnv("XDG_DATA_HOME"); data && PathFromUtf8(*data).is_absolute()) {
    return PathFromUtf8(*data) / PathFromUtf8(lower);
  }
  const auto home = NonEmptyEnv("HOME");
  if (!home) throw Error("No se sabe dónde guardar los datos de " + std::string(name) + ": faltan las variables XDG_DATA_HOME y HOME");
  return PathFromUtf8(*home) / ".local" / "share" / PathFromUtf8(lower);
}

// PONTEXA_UNIDAD_C is taken as given, then WINEPREFIX/drive_c, then ~/.wine/drive_c, or
// ./.wine/drive_c without HOME.
fs::path DriveCRoot() {
  if (auto drive = NonEmptyEnv("PONTEXA_UNIDAD_C")) return PathFromUtf8(*drive);
  if (auto prefix = NonEmptyEnv("WINEPREFIX")) return PathFromUtf8(*prefix) / "drive_c";
  const auto home = NonEmptyEnv("HOME");
  return (home ? PathFromUtf8(*home) : fs::path(".")) / ".wine" / "drive_c";
}

}  // namespace pontexa::platform
