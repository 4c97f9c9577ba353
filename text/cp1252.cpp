/*
 * Converts between Windows-1252 bytes and Unicode, and applies the code page's letter case. The
 * table covers only bytes 0x80..0x9F, and every other byte is its own code point. Cp1252ToUnicode
 * and UnicodeToCp1252 are the only readers of the table, and the UTF-8 and UTF-16 conversions call
 * them one character at a time. Anything the code page cannot hold, and each malformed sequence,
 * becomes kReplacement. The case functions work byte by byte, and both the comparison and the hash
 * key are built on AnsiToLower, so the two agree.
 */
#include "text/cp1252.h"

#include <algorithm>
#include <array>

#include "platform/wide_text.h"

namespace pontexa::text {
namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Written in place of any character Windows-1252 cannot hold and of each malformed UTF-8 or UTF-16
// sequence.
constexpr unsigned char kReplacement = '?';

}  // namespace

// The table is indexed by byte - 0x80, so 0x80 reads entry 0 and 0x9F reads entry 31. Every byte
// outside that range is returned unchanged as a code point.
char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// Code points below 0x80 or in 0xA0..0xFF are their own byte. Code points 0x80..0x9F fail that
// test, so they convert only where the table holds them. The remaining candidates are found by a
// linear search of the 32 entries, and entry k gives byte 0x80 + k.
std::optional<unsigned char> UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t k = 0; k < kHighControls.size(); ++k) {
    if (kHighControls[k] == cp) return static_cast<unsigned char>(0x80 + k);
  }
  return std::nullopt;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {  // the common case, without the decoder
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A sequence whole in its bytes but no character is one '?'; any other
    // fault only its first byte.
    const platform::Utf8Step step = platform::DecodeUtf8(utf8.substr(i), platform::Utf8Resync::WholeWhenComplete);
    // The decoder's step.length is used for every status, so a failed decode still advances by at
    // least the bytes it rejected. A Character status whose code point has no byte also falls
    // through to '?'.
    const auto ansi = step.status == platform::Utf8Status::Character ? UnicodeToCp1252(step.code) : std::nullopt;
    out += static_cast<char>(ansi.value_or(kReplacement));
    i += step.length;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  // Most texts are plain ASCII, the same in both: copied whole up to the first other byte.
  const auto ascii = std::find_if(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  std::string out(ansi.begin(), ascii);
  if (ascii == ansi.end()) return out;
  // Each byte from here on becomes two or three UTF-8 bytes, so the output outgrows the input. The
  // reserve is only a hint.
  out.reserve(ansi.size() + 8);
  for (auto c = ascii; c != ansi.end(); ++c) platform::AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(*c)));
  return out;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  // One UTF-16 unit always suffices, because table entries are char16_t and every other result is
  // below 0x100.
  for (const char c : ansi) out += static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate followed by a low one is consumed as a pair and yields a single '?'. A
    // surrogate without its partner yields its own '?' in the next branch.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      ++i;  // a pair is never a Windows-1252 character
      out += static_cast<char>(kReplacement);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += static_cast<char>(kReplacement);
    } else {
      out += static_cast<char>(UnicodeToCp1252(unit).value_or(kReplacement));
    }
  }
  return out;
}

unsigned char AnsiToUpper(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
  // Latin-1 lower-case letters sit 32 above their capitals. 0xF7 is excluded because it has no
  // partner, and 0xDF lies below the range, so it stays unchanged.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 32);
  switch (b) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return b;
  }
}

unsigned char AnsiToLower(unsigned char b) {
  if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 32);
  // Mirror of the upper-case rule: 0xC0..0xDE go up by 32 except 0xD7. 0xDF is outside the range.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<unsigned char>(b + 32);
  switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
  }
}

std::string AnsiUpperCase(std::string_view ansi) {
  std::string out(ansi);
  for (char& c : out) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
  return out;
}

std::string AnsiLowerCase(std::string_view ansi) {
  std::string out(ansi);
  for (char& c : out) c = static_cast<char>(AnsiToLower(static_cast<unsigned char>(c)));
  return out;
}

// Both sides are lowered byte by byte with the same function as CaseInsensitiveKey, so the two
// agree. Texts of different length are never equal.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AnsiToLower(static_cast<unsigned char>(a[i])) != AnsiToLower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string CaseInsensitiveKey(std::string_view ansi) { return AnsiLowerCase(ansi); }

// Unlike AnsiLowerCase, only ASCII capitals change. Accented capitals and every byte from 0x80 up
// pass through untouched.
std::string AsciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace pontexa::text
