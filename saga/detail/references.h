#pragma once

// What may follow '&' in a document: a character reference to a character
// XML allows, or a reference to an entity that is declared and may stand
// where it stands. The tree keeps references as written; this is where they
// are judged.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "saga/detail/xml_chars.h"

namespace pontexa::saga::detail {

// The general entities a document declares in its doctype.
struct Entities {
  enum class Kind : unsigned char {
    Text,      // an internal entity that stands for plain text
    Markup,    // an internal entity whose text holds markup or other references
    External,  // a parsed entity in another file (never read)
    Unparsed,  // NDATA: never referenced from text
  };
  std::unordered_map<std::string, Kind> declared;  // the first declaration of a name counts
  // An external subset or a parameter entity that is not read may declare
  // more: a reference to a name not declared here is then no error.
  bool othersMayExist = false;

  void Declare(std::string_view name, Kind kind) { declared.try_emplace(std::string(name), kind); }
};

enum class ReferenceContext {
  Content,         // text of an element
  AttributeValue,  // also the default of an attribute list declaration
  EntityValue,     // the literal of an entity declaration: entity references pass by
};

// The first malformed reference in `text` (offsets within it), or in an
// attribute value a '<', or in an entity's literal a '%'.
std::optional<Malformation> CheckReferences(std::string_view text, ReferenceContext context, const Entities& entities);

// An internal entity's replacement text: its literal (already checked) with
// the character references replaced.
std::string ReplacementText(std::string_view literal);

// What an internal entity with this literal (already checked) stands for.
Entities::Kind KindOfLiteral(std::string_view literal);

}  // namespace pontexa::saga::detail
