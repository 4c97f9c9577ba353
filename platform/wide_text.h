#pragma once

// UTF-8 <-> UTF-16, the one conversion between the program's texts and the
// wide strings of the Windows API (arguments, environment, system messages,
// the console). Ill-formed input never throws: each bad unit becomes U+FFFD,
// so a stray byte in a name still leaves a readable message. Also the one
// UTF-8 encoder and decoder of every layer.

#include <cstddef>
#include <string>
#include <string_view>

namespace pontexa::platform {

// Appends one code point as UTF-8: the one encoder every layer uses.
void AppendUtf8(std::string& out, char32_t code);

// How much of the input one ill-formed UTF-8 sequence takes. Each reader
// keeps the rule it has always had, as the files it wrote depend on it.
enum class Utf8Resync : unsigned char {
  // Only its first byte: the next one is read again (the wide text here).
  FirstByte,
  // A sequence all of whose bytes are there and well shaped but which is no
  // character (overlong, a surrogate, past U+10FFFF) is taken whole; any other
  // fault takes only its first byte (the Windows-1252 texts of the tables).
  WholeWhenComplete,
  // Only C2..F4 start a sequence, and one is taken whole, as long as its lead
  // byte says, whenever that many bytes are there, whatever they hold (the
  // SAGA writer, whose input comes in pieces).
  WholeAsAnnounced,
};

enum class Utf8Status : unsigned char {
  Character,
  Invalid,
  Incomplete,  // the input ends before the length the lead byte announces
};

struct Utf8Step {
  Utf8Status status = Utf8Status::Invalid;
  char32_t code = 0;       // the character, when status is Character
  std::size_t length = 1;  // the bytes it takes (for Incomplete: should no more input come)
};

// Whether the byte continues a sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Decodes the sequence at the start of `bytes` (not empty): the one UTF-8
// decoder every layer uses. The caller chooses what an invalid one becomes.
Utf8Step DecodeUtf8(std::string_view bytes, Utf8Resync resync);

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

#ifdef _WIN32
// wchar_t is UTF-16 on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}
inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

}  // namespace pontexa::platform
