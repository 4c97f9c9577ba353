#pragma once

// The one crossing between paths and text. Every text of the program is
// UTF-8; a std::filesystem::path made from a std::string, or read back with
// string(), would use the ANSI code page on Windows and break names with
// accents. So paths become text and text becomes paths only here.

#include <filesystem>
#include <string>
#include <string_view>

namespace pontexa::platform {

// The path as UTF-8 text, for messages, comparisons and the command line.
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A path from UTF-8 text.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Whether the UTF-8 text names one file of a folder on this system: no
// folder, drive or root of its own, neither "." nor "..". A name read back
// from a file that may have been edited then leads nowhere else; and a name
// the system allows (Linux allows ':' and '\\') is kept as it is.
inline bool IsOneName(std::string_view text) {
  if (text.empty()) return false;
  const std::filesystem::path path = PathFromUtf8(text);
  return !path.has_root_path() && !path.has_parent_path() && path != "." && path != "..";
}

// The path as UTF-8 between single quotes, as every message names a file.
inline std::string Quoted(const std::filesystem::path& path) { return "'" + Utf8(path) + "'"; }

}  // namespace pontexa::platform
