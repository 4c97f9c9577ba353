#pragma once

// The document type declaration, checked as a conforming parser checks it
// without reading anything outside the file: its name, external identifier
// and internal subset (element, attribute list, entity and notation
// declarations, comments, processing instructions, parameter entities). The
// declarations validate nothing here; only the general entities they declare
// matter afterwards, for the references in the document.

#include <optional>
#include <string_view>

#include "saga/detail/references.h"
#include "saga/detail/xml_chars.h"

namespace pontexa::saga::detail {

// `text` is what follows "<!DOCTYPE" and its white space, up to the closing
// '>' (as the tree keeps it). Offsets are within `text`. `standalone` is the
// declaration's standalone="yes": then what is not read declares nothing.
std::optional<Malformation> CheckDoctype(std::string_view text, bool standalone, Entities& entities);

}  // namespace pontexa::saga::detail
