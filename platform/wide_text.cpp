/*
 * Decodes and encodes UTF-8 one code point at a time and converts between UTF-8 and UTF-16 on that
 * basis. DecodeUtf8 reads one sequence, and the Utf8Resync choice decides how many bytes a fault
 * consumes; Utf16FromUtf8 walks text with it, and Utf8FromUtf16 pairs surrogates before handing
 * each code point to AppendUtf8.
 */
#include "platform/wide_text.h"

#include <cstdint>

namespace pontexa::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // Above the basic plane the code becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
    // whose high ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

}  // namespace

Utf8Step DecodeUtf8(std::string_view bytes, Utf8Resync resync) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {Utf8Status::Character, lead, 1};
  // The length the lead byte's high bits announce; 0 when it starts nothing.
  std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  const bool whole = resync == Utf8Resync::WholeAsAnnounced;
  if (whole && (lead < 0xC2 || lead > 0xF4)) length = 0;  // nothing well formed starts with these
  if (length == 0) return {Utf8Status::Invalid, 0, 1};
  // A cut-off sequence takes every remaining byte under WholeAsAnnounced and one byte otherwise.
  if (bytes.size() < length) return {Utf8Status::Incomplete, 0, whole ? bytes.size() : 1};
  // 0x7F shifted right by the length keeps only the lead's payload bits (0x1F, 0x0F or 0x07). For
  // C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives U+00E9.
  char32_t code = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {Utf8Status::Invalid, 0, whole ? length : 1};
    code = (code << 6) | (byte(k) & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMinimum, indexed by length, catches overlong forms: under WholeWhenComplete, C0 80 decodes to
  // 0, below 0x80, and is taken whole as two bytes.
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return {Utf8Status::Invalid, 0, resync == Utf8Resync::FirstByte ? 1 : length};
  return {Utf8Status::Character, code, length};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Each bad byte becomes U+FFFD and the next is tried again, so a stray
    // byte in a name still leaves the rest readable.
    const Utf8Step step = DecodeUtf8(text.substr(i), Utf8Resync::FirstByte);
    AppendUtf16(out, step.status == Utf8Status::Character ? step.code : kReplacement);
    i += step.length;
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char32_t code = unit;
    // A high surrogate followed by a low one combines into one code point, and ++i consumes the
    // low unit so it is not read again.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[++i]} - 0xDC00);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      code = kReplacement;  // a lone surrogate (Windows names may hold one)
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace pontexa::platform
