#pragma once

// The one pass over a document's text before the parser writes over it in
// place: the first character XML does not allow (markup included, since the
// tree keeps only names and values) or byte that is not UTF-8, and where the
// lines end, for telling positions afterwards.

#include <optional>
#include <string_view>

#include "saga/detail/line_table.h"
#include "saga/detail/xml_chars.h"

namespace pontexa::saga::detail {

struct ScannedText {
  LineTable lines;
  std::optional<Malformation> problem;  // the first one; lines are known up to it
};

ScannedText ScanText(std::string_view utf8);

}  // namespace pontexa::saga::detail
