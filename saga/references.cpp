/*
 * Checks entity and character references in XML text and classifies entity literals. ReadReference
 * parses one reference at '&' and flags malformed references or characters XML disallows.
 * CheckReferences scans a whole text under rules that depend on whether it is content, an
 * attribute value or an entity value, and CheckEntity judges each named reference against the
 * declared entities. ReplacementText and KindOfLiteral reuse the same reader on entity literals.
 * Offsets in a returned Malformation are relative to the text passed in.
 */
#include "saga/detail/references.h"

#include "platform/wide_text.h"

namespace pontexa::saga::detail {
namespace {

// The five entities XML predefines, which need no declaration.
constexpr std::string_view kPredefined[] = {"lt", "gt", "amp", "apos", "quot"};

bool IsPredefined(std::string_view name) {
  for (const std::string_view predefined : kPredefined)
    if (name == predefined) return true;
  return false;
}

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

struct Reference {
  std::size_t length = 0;     // from '&' through ';'
  bool character = false;
  char32_t code = 0;          // a character reference's character
  std::string_view name;      // an entity reference's name
};

// The reference at `at` ('&'), or a malformation.
std::optional<Reference> ReadReference(std::string_view text, std::size_t at, std::optional<Malformation>& problem) {
  Reference reference;
  std::size_t next = at + 1;
  if (next < text.size() && text[next] == '#') {
    ++next;
    // Only a lowercase 'x' marks hex, so "&#X41;" fails as a decimal reference with no digits.
    const bool hex = next < text.size() && text[next] == 'x';
    if (hex) ++next;
    const std::size_t digitsFrom = next;
    char32_t code = 0;
    bool tooLarge = false;
    for (; next < text.size(); ++next) {
      const char c = text[next];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      // Once past U+10FFFF the value is held at 0x110000, so further digits cannot overflow
      // char32_t; the reference is then refused as too large.
      if (code > 0x10FFFF) {
        tooLarge = true;
        code = 0x110000;
      }
    }
    // Example: "&#x41;" reads 0x41 with length 6, while "&#;" or "&#65" without a ';' is
    // malformed.
    if (next == digitsFrom || next >= text.size() || text[next] != ';') {
      problem = Malformation{at, "referencia a carácter mal formada (ha de ser &#número; o &#xhexadecimal;)"};
      return std::nullopt;
    }
    if (tooLarge || !IsXmlChar(code)) {
      problem = Malformation{at, "referencia a un carácter que XML no admite: " +
                                     Quote(text.substr(at, next + 1 - at))};
      return std::nullopt;
    }
    reference.length = next + 1 - at;
    reference.character = true;
    reference.code = code;
    return reference;
  }
  // Named reference: the name runs as far as NameLength allows and must be followed by ';'.
  const std::size_t nameLength = NameLength(text.substr(next));
  if (nameLength == 0) {
    problem = Malformation{at, "'&' suelto: en un texto XML se escribe &amp;"};
    return std::nullopt;
  }
  next += nameLength;
  if (next >= text.size() || text[next] != ';') {
    problem = Malformation{at, "referencia a entidad sin ';' final: " + Quote(text.substr(at, next - at))};
    return std::nullopt;
  }
  reference.length = next + 1 - at;
  reference.name = text.substr(at + 1, nameLength);
  return reference;
}

std::optional<Malformation> CheckEntity(std::string_view name, std::size_t at, ReferenceContext context,
                                        const Entities& entities) {
  // Inside an entity value, named references are not judged here at all.
  if (IsPredefined(name) || context == ReferenceContext::EntityValue) return std::nullopt;
  const auto found = entities.declared.find(std::string(name));
  if (found == entities.declared.end()) {
    if (entities.othersMayExist) return std::nullopt;
    return Malformation{at, "referencia a la entidad " + Quote(name) + ", que no está declarada"};
  }
  switch (found->second) {
    case Entities::Kind::Text:
      return std::nullopt;
    case Entities::Kind::Markup:
      return Malformation{at, "la entidad " + Quote(name) +
                                  " contiene marcas o referencias a otras entidades, y este programa no las admite"};
    case Entities::Kind::External:
      // An external entity passes only in content and is refused in an attribute value.
      if (context == ReferenceContext::Content) return std::nullopt;
      return Malformation{at, "referencia a la entidad externa " + Quote(name) + " dentro de un atributo"};
    case Entities::Kind::Unparsed:
      return Malformation{at, "referencia a la entidad no analizable " + Quote(name)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Malformation> CheckReferences(std::string_view text, ReferenceContext context, const Entities& entities) {
  // Returns only the first problem, scanning left to right.
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '<' && context == ReferenceContext::AttributeValue)
      return Malformation{at, "'<' dentro del valor de un atributo: se escribe &lt;"};
    if (c == '%' && context == ReferenceContext::EntityValue)
      return Malformation{at, "referencia a entidad de parámetro dentro de una declaración"};
    if (c != '&') continue;
    std::optional<Malformation> problem;
    const std::optional<Reference> reference = ReadReference(text, at, problem);
    if (!reference) return problem;
    if (!reference->character) {
      if (auto wrong = CheckEntity(reference->name, at, context, entities)) return wrong;
    }
    // Moves to the ';' so that the loop's increment lands on the byte after the reference.
    at += reference->length - 1;
  }
  return std::nullopt;
}

// Only character references are replaced, by their UTF-8 bytes; named references and malformed
// "&#" sequences are copied as they stand. Example: "a&#38;b" becomes "a&b".
std::string ReplacementText(std::string_view literal) {
  std::string text;
  text.reserve(literal.size());
  for (std::size_t at = 0; at < literal.size(); ++at) {
    std::optional<Malformation> problem;
    if (literal[at] == '&' && at + 1 < literal.size() && literal[at + 1] == '#') {
      if (const std::optional<Reference> reference = ReadReference(literal, at, problem)) {
        platform::AppendUtf8(text, reference->code);
        at += reference->length - 1;
        continue;
      }
    }
    text.push_back(literal[at]);
  }
  return text;
}

// Text only when the literal has no '<', no malformed reference, and no references besides
// predefined names and characters other than '<' and '&'. Example: "&#60;" gives Markup, "&amp;"
// gives Text.
Entities::Kind KindOfLiteral(std::string_view literal) {
  for (std::size_t at = 0; at < literal.size(); ++at) {
    if (literal[at] == '<') return Entities::Kind::Markup;
    if (literal[at] != '&') continue;
    std::optional<Malformation> problem;
    const std::optional<Reference> reference = ReadReference(literal, at, problem);
    if (!reference) return Entities::Kind::Markup;
    // A character reference is replaced as the entity is declared: '<' or
    // '&' then starts markup or a reference where the entity is used.
    const bool plain = reference->character ? (reference->code != '<' && reference->code != '&')
                                            : IsPredefined(reference->name);
    if (!plain) return Entities::Kind::Markup;
    at += reference->length - 1;
  }
  return Entities::Kind::Text;
}

}  // namespace pontexa::saga::detail
