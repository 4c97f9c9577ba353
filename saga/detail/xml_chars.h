#pragma once

// The characters XML lets a document hold and the names it lets markup use,
// as a conforming parser judges them (XML 1.0, fifth edition). The parser
// library takes any byte above 0x7F for a name character and any byte for
// text; these rules are what it leaves out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pontexa::saga::detail {

// Something a conforming parser refuses: where (a byte offset into the text
// judged) and what, in the words the error message gives.
struct Malformation {
  std::size_t offset = 0;
  std::string description;
};

// Char: tab, line feed, carriage return, and U+0020 up to U+10FFFF without the
// surrogates, U+FFFE and U+FFFF.
constexpr bool IsXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c < 0xD800) return true;
  if (c < 0xE000) return false;
  if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
  return c <= 0x10FFFF;
}

bool IsNameStartChar(char32_t c);
bool IsNameChar(char32_t c);

// The length in bytes of the Name at the start of `utf8` (0 when none
// starts there); it ends at the first byte that cannot continue it.
std::size_t NameLength(std::string_view utf8);
// The same for a Nmtoken (name characters only, any first one).
std::size_t NmtokenLength(std::string_view utf8);

inline bool IsName(std::string_view utf8) { return !utf8.empty() && NameLength(utf8) == utf8.size(); }
inline bool IsNmtoken(std::string_view utf8) { return !utf8.empty() && NmtokenLength(utf8) == utf8.size(); }

// XML's white space: blank, tab, line feed, carriage return.
constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace pontexa::saga::detail
