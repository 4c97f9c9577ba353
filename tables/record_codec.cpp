/*
 * Reads and writes the tab-separated, backslash-escaped text records. Lines splits a file into
 * numbered non-blank lines and Fields splits one line at tabs. Unescaped undoes the escaping that
 * AppendRecord applies, and the number, hex and name checks reject anything not written exactly as
 * expected.
 */
#include "tables/record_codec.h"

#include <algorithm>
#include <charconv>

namespace pontexa::tables::records {

std::vector<Line> Lines(std::string_view text, bool* complete) {
  std::vector<Line> lines;
  std::size_t number = 0;
  bool ended = true;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    ended = end != std::string_view::npos;
    text.remove_prefix(ended ? end + 1 : text.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back({number, line});
  }
  // Empty text gives no lines and counts as complete.
  if (complete) *complete = ended;
  return lines;
}

// Splits before unescaping, which works because a tab inside a value was written as \t. An empty
// line gives one empty field, and "a\t" gives "a" and "".
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

void AppendRecord(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out += '\t';
    first = false;
    for (const char c : field) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
      }
    }
  }
  out += '\n';
}

std::optional<std::string> Unescaped(std::string_view field) {
  std::string value;
  value.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      value += field[i];
      continue;
    }
    // A lone backslash at the end, or before any letter other than \, t, n, r, is rejected.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\': value += '\\'; break;
      case 't': value += '\t'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      default: return std::nullopt;
    }
  }
  return value;
}

std::string Number(std::uint64_t n) {
  // 24 chars hold the 20 digits of the largest uint64, so to_chars cannot fail.
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  // The digit check rejects a sign, blank or empty text. from_chars then catches overflow, such as
  // 18446744073709551616.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool IsLowerHex(std::string_view text, std::size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool IsTableName(std::string_view name) {
  return !name.empty() && name.size() <= 11 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
         });
}

std::string Shown(std::string_view field) {
  constexpr std::size_t kShown = 60;
  std::string shown = "'";
  // Bytes outside printable ASCII, whether char is signed or not, show as '?'.
  for (const char c : field.substr(0, kShown)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (field.size() > kShown) shown += "...";
  return shown + "'";
}

}  // namespace pontexa::tables::records
