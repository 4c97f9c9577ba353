/*
 * Converts between the text an XML file stores and the values it stands for. Reading,
 * AppendExpanded expands the five predefined entity references and numeric character references
 * through ExpandReference, and folds line ends: CR and CRLF become one LF, or one space in an
 * attribute, where LF and tab become spaces too. Writing, StoredAttributeValue maps bytes from
 * 0x80 up through Cp1252ToUnicode and escapes markup characters. FirstUnwritable finds a control
 * byte a value cannot carry, and UnwritableValueMessage reports it.
 */
#include "saga/detail/texts.h"

#include <charconv>
#include <cstring>

#include "platform/wide_text.h"
#include "saga/detail/encoding.h"
#include "text/cp1252.h"

namespace pontexa::saga::detail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Expands the reference starting at `s` ('&'); returns the number of bytes it
// took, or 0 when it is not one we know (it is then copied as it stands).
std::size_t ExpandReference(std::string& out, const char* s) {
  const char* end = std::strchr(s, ';');
  // The ';' must lie at most 12 bytes past the '&'. With no ';', or one farther away, the
  // reference counts as unknown.
  if (end == nullptr || end - s > 12) return 0;
  const std::string_view name(s + 1, static_cast<std::size_t>(end - s - 1));
  // This counts from '&' through ';'. For example, "&#x41;" gives name "#x41" and taken 6, and its
  // hex digits "41" append 'A'.
  const std::size_t taken = static_cast<std::size_t>(end - s) + 1;
  if (name == "lt") return out.push_back('<'), taken;
  if (name == "gt") return out.push_back('>'), taken;
  if (name == "amp") return out.push_back('&'), taken;
  if (name == "quot") return out.push_back('"'), taken;
  if (name == "apos") return out.push_back('\''), taken;
  if (name.size() < 2 || name[0] != '#') return 0;
  // Only a lowercase 'x' selects hex. "&#X41;" reads "X41" as decimal, fails, and is copied as it
  // stands.
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t cp = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  // Zero, values past U+10FFFF and surrogates are treated as unknown references.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  platform::AppendUtf8(out, cp);
  return taken;
}

}  // namespace

bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (!IsSpace(*text)) return false;
  return true;
}

void AppendExpanded(std::string& out, const char* stored, bool attribute) {
  // The leading run that needs no change is copied in one append.
  const std::size_t plain = std::strcspn(stored, attribute ? "&\r\n\t" : "&\r");
  out.append(stored, plain);
  for (const char* s = stored + plain; *s;) {
    const char c = *s;
    if (c == '\r') {
      // A CRLF pair is consumed together, so it yields a single output character.
      s += s[1] == '\n' ? 2 : 1;
      out.push_back(attribute ? ' ' : '\n');
    } else if (attribute && (c == '\n' || c == '\t')) {
      out.push_back(' ');
      ++s;
    } else if (c == '&') {
      const std::size_t taken = ExpandReference(out, s);
      // For an unknown reference only the '&' is copied here. The bytes after it are then copied
      // one by one on later turns.
      if (taken == 0) {
        out.push_back('&');
        ++s;
      } else {
        s += taken;
      }
    } else {
      out.push_back(c);
      ++s;
    }
  }
}

std::optional<std::size_t> FirstUnwritable(std::string_view ansi) {
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const auto byte = static_cast<unsigned char>(ansi[i]);
    // Only bytes below 0x20 are checked. Tab, LF and CR pass.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return i;
  }
  return std::nullopt;
}

std::string UnwritableValueMessage(std::string_view ansi, std::size_t at, std::string_view attribute,
                                   std::string_view element, const std::string& quotedFile) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(ansi[at]);
  std::string shown;
  for (const char c : ansi) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes appear as '?' in the message, and the offending one is named in hex below.
    if (u < 0x20) shown += "?";
    else platform::AppendUtf8(shown, u < 0x80 ? char32_t{u} : text::Cp1252ToUnicode(u));
  }
  return "El valor '" + shown + "' del atributo '" + std::string(attribute) + "' de '" + std::string(element) +
         "' no se puede escribir en " + quotedFile + ": lleva el carácter de control 0x" + kHex[byte >> 4] +
         kHex[byte & 0xF] + ", que un archivo XML no puede guardar";
}

std::string StoredAttributeValue(std::string_view ansi, Encoding encoding) {
  std::string out;
  // A quarter extra leaves room for escapes.
  out.reserve(ansi.size() + ansi.size() / 4);
  for (const char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    const char32_t cp = byte < 0x80 ? char32_t{byte} : text::Cp1252ToUnicode(byte);
    // Control characters become references, so a tab becomes "&#9;". AppendExpanded turns a
    // literal tab in an attribute into a space, but the reference reads back as a tab.
    if (cp < 0x20 || !CanEncode(encoding, cp)) {
      char reference[16] = "&#";
      // The buffer holds "&#", up to 10 decimal digits of a uint32 and ';'. The last byte is kept
      // free for that ';'.
      char* end = std::to_chars(reference + 2, reference + sizeof reference - 1, static_cast<std::uint32_t>(cp)).ptr;
      *end++ = ';';
      out.append(reference, end);
    } else {
      platform::AppendUtf8(out, cp);
    }
  }
  return out;
}

}  // namespace pontexa::saga::detail
