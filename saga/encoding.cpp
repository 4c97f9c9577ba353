/*
 * Turns an XML file's bytes into UTF-8 text and turns UTF-8 output back into the file's encoding.
 * DecodeFile picks the encoding from a byte order mark, from the UTF-16 shape of a leading '<', or
 * from the declaration's encoding pseudo-attribute, and returns the UTF-8 text with the encoding
 * and whether a mark was present. EncodingWriter receives UTF-8 pieces through Write or write:
 * UTF-8 targets are buffered and passed on as they are, other targets are decoded to code points
 * and emitted as UTF-16 units or single bytes, and characters with no byte in Latin-1 or
 * Windows-1252 become numeric character references. A sequence cut off at the end of one piece is
 * held in pending_ until the next. Finish must come last: it settles that leftover, flushes, and
 * rethrows the first sink error.
 */
#include "saga/detail/encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/wide_text.h"
#include "saga/detail/messages.h"
#include "text/cp1252.h"

namespace pontexa::saga::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of the encoding pseudo-attribute of an ASCII-compatible XML
// declaration, lower-cased; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
  // "<?xml" must be followed by white space, so "<?xml-stylesheet" finds nothing; an empty result
  // counts as UTF-8 in FamilyOf.
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(bytes[5])) return {};
  const std::size_t end = bytes.find("?>");
  // Without a closing "?>" the declaration is taken as empty and no encoding is found.
  const std::string_view declaration = bytes.substr(0, end == std::string_view::npos ? 0 : end);
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  // Skips the eight letters of "encoding".
  at += 8;
  while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const char quote = declaration[at++];
  // The value ends at the same kind of quote that opened it.
  const std::size_t close = declaration.find(quote, at);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(at, close - at));
  // Lower-cased so that "UTF-8" and "utf-8" match the same alias list entry.
  std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
  return name;
}

enum class Family { Utf8, Utf16, Latin1, Windows1252, Unknown };

Family FamilyOf(const std::string& name) {
  static constexpr std::array<std::string_view, 3> utf8 = {"utf-8", "utf8", "unicode-1-1-utf-8"};
  static constexpr std::array<std::string_view, 6> utf16 = {"utf-16", "utf-16le", "utf-16be", "utf16", "ucs-2", "unicode"};
  static constexpr std::array<std::string_view, 12> latin1 = {
      "iso-8859-1", "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "latin1", "latin-1",
      "l1", "iso-ir-100", "csisolatin1", "ibm819", "cp819", "8859-1"};
  static constexpr std::array<std::string_view, 5> windows1252 = {"windows-1252", "cp1252", "x-cp1252",
                                                                  "windows1252", "cp-1252"};
  auto in = [&](const auto& list) { return std::find(list.begin(), list.end(), name) != list.end(); };
  // No declared encoding means UTF-8, the XML default.
  if (name.empty() || in(utf8)) return Family::Utf8;
  if (in(utf16)) return Family::Utf16;
  if (in(latin1)) return Family::Latin1;
  if (in(windows1252)) return Family::Windows1252;
  return Family::Unknown;
}

std::string DecodeSingleByte(const std::string& bytes, bool windows1252) {
  // Reserves size plus two bytes per high byte, since each high byte turns into at most three
  // UTF-8 bytes.
  std::size_t high = 0;
  for (const char c : bytes) high += static_cast<unsigned char>(c) >= 0x80;
  std::string out;
  out.reserve(bytes.size() + high * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // A Latin-1 byte is its own code point; a Windows-1252 byte goes through the code page's
      // table.
      platform::AppendUtf8(out, windows1252 ? text::Cp1252ToUnicode(byte) : char32_t{byte});
    }
  }
  return out;
}

std::string DecodeUtf16(const std::string& bytes, std::size_t start, bool littleEndian,
                        const std::filesystem::path& displayName) {
  // An odd number of bytes after the mark cannot be whole 16-bit units.
  if ((bytes.size() - start) % 2 != 0)
    throw DocumentError(NotValidXml(displayName) + ": el texto UTF-16 termina a mitad de un carácter");
  auto unit = [&](std::size_t at) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    // Bytes 3C 00 read little-endian give 0x003C, '<'; read big-endian they give 0x3C00.
    return static_cast<char16_t>(littleEndian ? (a | (b << 8)) : ((a << 8) | b));
  };
  std::string out;
  out.reserve((bytes.size() - start) / 2 + (bytes.size() - start) / 8);
  // lineStart is the character index just after the last newline, so the column in the message
  // starts at 1.
  std::size_t line = 1, lineStart = 0;  // in characters, for the message
  for (std::size_t at = start; at < bytes.size(); at += 2) {
    const char16_t u = unit(at);
    if (u == '\n') {
      ++line;
      lineStart = (at - start) / 2 + 1;
    }
    // A high surrogate pairs only if at least two more bytes follow it.
    if (u >= 0xD800 && u <= 0xDBFF && at + 3 < bytes.size()) {
      const char16_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        platform::AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
        at += 2;
        continue;
      }
    }
    // Any surrogate left over here is an unpaired half, including a high surrogate in the last
    // unit.
    if (u >= 0xD800 && u <= 0xDFFF)
      throw DocumentError(NotValidXmlAt(displayName, line, (at - start) / 2 - lineStart + 1) +
                          ": el texto UTF-16 tiene media pareja de sustitutos suelta");
    platform::AppendUtf8(out, char32_t{u});
  }
  return out;
}

bool StartsWithDeclarationInUtf16(const std::string& bytes, bool littleEndian) {
  static constexpr std::string_view kStart = "<?xml";
  if (bytes.size() < kStart.size() * 2) return false;
  for (std::size_t i = 0; i < kStart.size(); ++i) {
    // '<' then NUL for little-endian, NUL then '<' for big-endian, for each of the five
    // characters.
    const char expected[2] = {littleEndian ? kStart[i] : '\0', littleEndian ? '\0' : kStart[i]};
    if (bytes[2 * i] != expected[0] || bytes[2 * i + 1] != expected[1]) return false;
  }
  return true;
}

}  // namespace


DecodedText DecodeFile(std::string bytes, const std::filesystem::path& displayName) {
  DecodedText result;
  // 0x100 matches no byte, so files shorter than a mark fail these tests without reading past the
  // end.
  const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    result.encoding = Encoding::Utf8Bom;
    result.byteOrderMark = true;
    // The mark is removed from the text and recorded in byteOrderMark instead.
    bytes.erase(0, 3);
    result.utf8 = std::move(bytes);
    return result;
  }
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) {
    const bool little = at(0) == 0xFF;
    result.encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
    result.byteOrderMark = true;
    result.utf8 = DecodeUtf16(bytes, 2, little, displayName);
    return result;
  }
  // A first character '<' with a zero byte beside it is how UTF-16 text without a mark begins.
  if ((at(0) == '<' && at(1) == 0) || (at(0) == 0 && at(1) == '<')) {
    const bool little = at(0) == '<';
    // Without a byte order mark only its declaration tells UTF-16 apart.
    if (!StartsWithDeclarationInUtf16(bytes, little))
      throw DocumentError(NotValidXml(displayName) +
                          ": está en UTF-16 sin marca de orden de bytes (BOM) ni declaración XML al principio");
    result.encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
    result.utf8 = DecodeUtf16(bytes, 0, little, displayName);
    return result;
  }
  // From here on the text is taken as ASCII-compatible.
  const std::string declared = DeclaredEncoding(bytes);
  switch (FamilyOf(declared)) {
    case Family::Utf16:
      throw DocumentError(NotValidXml(displayName) + ": declara la codificación '" + declared +
                          "' pero su texto no está en UTF-16");
    case Family::Utf8:
      result.encoding = Encoding::Utf8;
      // The bytes are kept as they are; they are not checked as UTF-8 here.
      result.utf8 = std::move(bytes);
      return result;
    case Family::Latin1:
      result.encoding = Encoding::Latin1;
      result.utf8 = DecodeSingleByte(bytes, false);
      return result;
    case Family::Windows1252:
      result.encoding = Encoding::Windows1252;
      result.utf8 = DecodeSingleByte(bytes, true);
      return result;
    case Family::Unknown:
      break;
  }
  throw DocumentError("El archivo " + Quoted(displayName) + " declara una codificación desconocida: '" + declared + "'");
}

bool CanEncode(Encoding encoding, char32_t codePoint) {
  switch (encoding) {
    case Encoding::Latin1:
      return codePoint <= 0xFF;
    case Encoding::Windows1252:
      // ASCII is always present in Windows-1252; other code points need an entry in its table.
      return codePoint < 0x80 || text::UnicodeToCp1252(codePoint).has_value();
    default:
      // The UTF-8 and UTF-16 encodings can hold every code point.
      return true;
  }
}

EncodingWriter::EncodingWriter(Encoding encoding, ByteSink& sink) : encoding_(encoding), sink_(sink) {
  buffer_.reserve(kChunk + 16);
}

void EncodingWriter::WriteByteOrderMark() {
  switch (encoding_) {
    case Encoding::Utf8Bom:
      Write("\xEF\xBB\xBF");  // passes through unchanged
      break;
    case Encoding::Utf16LE:
      PutByte('\xFF');
      PutByte('\xFE');
      break;
    case Encoding::Utf16BE:
      PutByte('\xFE');
      PutByte('\xFF');
      break;
    default:
      break;
  }
}

// Raw bytes are treated as UTF-8 and handed to Write.
void EncodingWriter::write(const void* data, std::size_t size) { Write({static_cast<const char*>(data), size}); }

void EncodingWriter::Write(std::string_view utf8) {
  // After a sink failure all further output is dropped; Finish rethrows the failure.
  if (error_) return;
  if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8Bom) {
    // A large piece skips the buffer, and the buffer is flushed first so the output keeps its
    // order.
    if (utf8.size() >= kChunk) {
      Flush();
      try {
        sink_.Put(utf8);
      } catch (...) {
        error_ = std::current_exception();
      }
      return;
    }
    buffer_.append(utf8);
    if (buffer_.size() >= kChunk) Flush();
    return;
  }
  // A lead byte takes as many bytes as it announces whenever they are there;
  // one cut off at the end of this piece waits for its continuation bytes.
  constexpr auto kResync = platform::Utf8Resync::WholeAsAnnounced;
  const auto emit = [&](const platform::Utf8Step& step) {
    Emit(step.status == platform::Utf8Status::Character ? step.code : kReplacement);
  };
  // Completes a sequence cut off by the previous piece with continuation bytes taken from the
  // front of this one.
  if (pendingSize_ > 0) {
    const auto pending = [&] { return std::string_view(reinterpret_cast<const char*>(pending_), pendingSize_); };
    platform::Utf8Step step = platform::DecodeUtf8(pending(), kResync);
    while (step.status == platform::Utf8Status::Incomplete && !utf8.empty() &&
           platform::IsUtf8Continuation(utf8.front())) {
      pending_[pendingSize_++] = static_cast<unsigned char>(utf8.front());
      utf8.remove_prefix(1);
      step = platform::DecodeUtf8(pending(), kResync);
    }
    // The piece ran out before the sequence was complete, so it keeps waiting.
    if (step.status == platform::Utf8Status::Incomplete && utf8.empty()) return;  // still incomplete
    // A sequence that is still incomplete, with a non-continuation byte next, comes out as U+FFFD
    // through emit.
    emit(step);
    pendingSize_ = 0;
  }
  while (!utf8.empty()) {
    const auto byte = static_cast<unsigned char>(utf8.front());
    if (byte < 0x80) {
      // ASCII is one byte in both single-byte encodings; UTF-16 needs Emit to write two bytes.
      if (encoding_ == Encoding::Latin1 || encoding_ == Encoding::Windows1252) PutByte(static_cast<char>(byte));
      else Emit(byte);
      utf8.remove_prefix(1);
      continue;
    }
    const platform::Utf8Step step = platform::DecodeUtf8(utf8, kResync);
    // Only an incomplete sequence at the very end of the piece is held back for the next Write.
    if (step.status == platform::Utf8Status::Incomplete) {
      std::memcpy(pending_, utf8.data(), utf8.size());
      pendingSize_ = utf8.size();
      return;
    }
    emit(step);
    // Invalid input is also consumed by step.length, leaving one U+FFFD in its place.
    utf8.remove_prefix(step.length);
  }
}

void EncodingWriter::Emit(char32_t cp) {
  switch (encoding_) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      auto unit = [&](char16_t u) {
        const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        if (encoding_ == Encoding::Utf16LE) {
          PutByte(low);
          PutByte(high);
        } else {
          PutByte(high);
          PutByte(low);
        }
      };
      // U+1F600 is written as the pair D83D DE00.
      if (cp >= 0x10000) {
        unit(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        unit(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        unit(static_cast<char16_t>(cp));
      }
      return;
    }
    case Encoding::Latin1:
      if (cp <= 0xFF) {
        PutByte(static_cast<char>(cp));
        return;
      }
      // Falls through to the character reference below.
      break;
    case Encoding::Windows1252:
      if (cp < 0x80) {
        PutByte(static_cast<char>(cp));
        return;
      }
      if (const auto byte = text::UnicodeToCp1252(cp)) {
        PutByte(static_cast<char>(*byte));
        return;
      }
      break;
    default: {
      // UTF-8 targets write the code point's own UTF-8 bytes.
      std::string utf8;
      platform::AppendUtf8(utf8, cp);
      for (const char c : utf8) PutByte(c);
      return;
    }
  }
  // Decimal reference, e.g. U+20AC in Latin-1 becomes "&#8364;"; the to_chars limit leaves room
  // for the ';'.
  char reference[16] = "&#";
  const auto end = std::to_chars(reference + 2, reference + sizeof reference - 1, static_cast<std::uint32_t>(cp)).ptr;
  *end = ';';
  // The loop includes end, so the ';' is written too.
  for (const char* c = reference; c <= end; ++c) PutByte(*c);
}

void EncodingWriter::Flush() {
  // After an error, buffered output is discarded rather than sent.
  if (error_) buffer_.clear();
  if (buffer_.empty()) return;
  try {
    sink_.Put(buffer_);
  } catch (...) {
    error_ = std::current_exception();
  }
  // The buffer is cleared on success and on failure alike.
  buffer_.clear();
}

void EncodingWriter::Finish() {
  if (pendingSize_ > 0) {
    // A sequence still waiting at the end is written as U+FFFD.
    Emit(kReplacement);
    pendingSize_ = 0;
  }
  Flush();
  // The first sink error comes out only here, after the final flush.
  if (error_) std::rethrow_exception(error_);
}

}  // namespace pontexa::saga::detail
