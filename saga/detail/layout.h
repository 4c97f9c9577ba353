#pragma once

// What the tree does not keep of a file's bytes, found by one pass over the
// UTF-8 buffer before the parser changes it in place: where the root element
// starts and ends (the bytes around it are written back as they stand), which
// elements were written as a start and an end tag with nothing between.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontexa::saga::detail {

struct SourceLayout {
  std::size_t rootStart = 0;  // the root's '<'
  std::size_t rootEnd = 0;    // one past the root's last '>'
  std::size_t nodesBefore = 0;  // declaration, doctype, comments and PIs before the root
  std::size_t nodesAfter = 0;   // comments and PIs after it
  // Name offsets of start tags followed at once by their end tag ("<a></a>"),
  // ascending. A few may be false hits (inside comments or CDATA); they match
  // no element.
  std::vector<std::uint32_t> emptyPairs;
  // Offset and description of something outside the root that is not XML.
  std::optional<std::pair<std::size_t, std::string>> problem;
  // Where the file ends in '>' but not with the root's end: after a second
  // root, say, which the tree tells better, or text ending in '>'.
  std::optional<std::size_t> textAfterRoot;
  bool rootFound = false;
};

// Without `emptyPairs`, only the ends are scanned (for a document never saved).
SourceLayout ScanLayout(std::string_view utf8, bool emptyPairs = true);

// Byte ranges [first, second) of the root's child elements called `name`, in
// order, from the root's '<' at `rootStart`. The scan accepts only markup the
// parser surely accepts too and nests as it does; on anything else (an odd
// construct, a mismatched tag, the end of the text) it gives nothing, and the
// parser is left to judge the whole file.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> FindRootChildren(std::string_view utf8,
                                                                                 std::size_t rootStart,
                                                                                 std::string_view name);

}  // namespace pontexa::saga::detail
