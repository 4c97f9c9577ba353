// The program and its environment, on POSIX.

#include <cstdlib>
#include <system_error>

#include "platform/process.h"
#include "platform/utf8_path.h"
#include "platform/windows_drive.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

std::optional<std::string> NonEmptyEnv(const char* name) {
  auto value = GetEnv(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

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

fs::path DriveCRoot() {
  if (auto drive = NonEmptyEnv("PONTEXA_UNIDAD_C")) return PathFromUtf8(*drive);
  if (auto prefix = NonEmptyEnv("WINEPREFIX")) return PathFromUtf8(*prefix) / "drive_c";
  const auto home = NonEmptyEnv("HOME");
  return (home ? PathFromUtf8(*home) : fs::path(".")) / ".wine" / "drive_c";
}

}  // namespace pontexa::platform
