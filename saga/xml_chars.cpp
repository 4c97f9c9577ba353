/*
 * Decides which code points XML lets start or continue a name, and measures the longest valid name
 * or nmtoken at the start of a UTF-8 string. ASCII is judged by a table, and other characters are
 * decoded and checked against code point ranges. ScanName serves both measures and differs only in
 * whether the first character must be able to start a name.
 */
#include "saga/detail/xml_chars.h"

#include <array>
#include <cstdint>

#include "platform/wide_text.h"

namespace pontexa::saga::detail {
namespace {

// ASCII name characters: 1 may start a name, 2 only continue one.
constexpr std::array<std::uint8_t, 128> kAsciiName = [] {
  // Zero marks an ASCII byte that cannot be part of a name.
  std::array<std::uint8_t, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = 1;
  table['_'] = 1;
  table[':'] = 1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 2;
  table['-'] = 2;
  table['.'] = 2;
  return table;
}();

template <bool kNameStart>
std::size_t ScanName(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // Only NameLength restricts the first character. NmtokenLength lets digits, '-' and '.' lead.
    const bool first = kNameStart && at == 0;
    if (byte < 0x80) {
      const std::uint8_t kind = kAsciiName[byte];
      // The result is the byte count before the first character that breaks the rule. For example,
      // "1ab" gives 0 as a name and 3 as an nmtoken.
      if (kind == 0 || (first && kind != 1)) break;
      ++at;
      continue;
    }
    const platform::Utf8Step step = platform::DecodeUtf8(utf8.substr(at), platform::Utf8Resync::FirstByte);
    // A malformed UTF-8 sequence ends the scan like a non-name character.
    if (step.status != platform::Utf8Status::Character) break;
    if (first ? !IsNameStartChar(step.code) : !IsNameChar(step.code)) break;
    at += step.length;
  }
  return at;
}

}  // namespace

bool IsNameStartChar(char32_t c) {
  if (c < 0x80) return kAsciiName[c] == 1;
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  if (c < 0x80) return kAsciiName[c] != 0;
  // These are the characters that may continue a name but not start one: middle dot, combining
  // marks and U+203F–U+2040.
  return IsNameStartChar(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

std::size_t NameLength(std::string_view utf8) { return ScanName<true>(utf8); }
std::size_t NmtokenLength(std::string_view utf8) { return ScanName<false>(utf8); }

}  // namespace pontexa::saga::detail
