#pragma once

// What the running program learns from the system about itself: its
// arguments, its own path, its environment and the user's regional settings.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontexa::platform {

// The program's arguments after its name, as UTF-8. On Windows they are read
// again from the system as UTF-16: argv holds them in the ANSI code page,
// which loses every letter outside it.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Full path of the running executable; empty when the system does not say.
std::filesystem::path ExecutablePath();

// The decimal separator of the user's regional settings where the operating
// system keeps one (Windows); empty elsewhere, where the locale variables tell.
std::optional<char> NativeDecimalSeparator();

// A moment as the user's clock shows it, in the time zone of the user's
// settings.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
// `secondsSinceEpoch` (UTC, as the copy store keeps its dates) on the user's
// clock; nothing when the system cannot tell.
std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch);

// The value of an environment variable, if set.
std::optional<std::string> GetEnv(const char* name);

// The folder where this user's data of the program `name` lives, by each
// system's custom: %LOCALAPPDATA%\Name on Windows, elsewhere
// ${XDG_DATA_HOME:-~/.local/share}/name (lower case; a relative
// XDG_DATA_HOME is ignored). Throws pontexa::Error naming the variables when
// the environment names no such place. Nothing is created.
std::filesystem::path UserDataFolder(std::string_view name);

}  // namespace pontexa::platform
