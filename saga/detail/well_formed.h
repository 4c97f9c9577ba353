#pragma once

// What a conforming XML parser refuses and the parser library lets through,
// judged on the tree it has just built in place over the text: names that
// are not XML names, an attribute given twice, '<' in an attribute value, a
// loose '&' and references to characters XML forbids or to entities not
// declared, "]]>" in text, "--" in a comment, a reserved or malformed
// processing instruction, an XML declaration other than version, encoding
// and standalone in that order, a malformed document type declaration or one
// that is not the only one before the root. Characters themselves are judged
// before the parse (FirstForbiddenCharacter), text outside the root by the
// layout scan.

#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "saga/detail/xml_chars.h"

namespace pontexa::saga::detail {

// The first problem in document order; offsets are into `text`, the buffer
// the tree was parsed from in place.
std::optional<Malformation> FindMalformation(const pugi::xml_document& dom, std::string_view text);

}  // namespace pontexa::saga::detail
