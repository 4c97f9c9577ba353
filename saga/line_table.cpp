/*
 * Maps byte offsets in a parsed buffer back to 1-based line and column numbers in the file. Line
 * counts come from per-block totals plus a count inside the block, and newlines the parse
 * overwrote with '\0' are recognised by their noted offsets. Cuts record text removed from the
 * buffer, with how many newlines and last-line characters it held. SetCuts must be given cuts
 * sorted by offset before Line or Locate can account for them.
 */
#include "saga/detail/line_table.h"

#include <algorithm>

namespace pontexa::saga::detail {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so columns are measured in
// characters, not bytes.
std::size_t CountChars(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t count = 0;
  for (std::size_t i = from; i < to; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

LineTable::LineTable(std::vector<std::uint32_t> linesBeforeBlock, std::vector<std::uint32_t> lineEndsAfterNames)
    : linesBeforeBlock_(std::move(linesBeforeBlock)), afterNames_(std::move(lineEndsAfterNames)) {}

LineTable LineTable::Unusable() {
  LineTable table;
  table.usable_ = false;
  return table;
}

bool LineTable::IsLineEnd(std::string_view text, std::size_t at) const {
  // A '\0' ends a line only at a noted offset, where it replaced a newline; other zero bytes do
  // not.
  const char c = text[at];
  if (c == '\n') return true;
  return c == '\0' && std::binary_search(afterNames_.begin(), afterNames_.end(), static_cast<std::uint32_t>(at));
}

std::size_t LineTable::LinesBefore(std::string_view text, std::size_t offset) const {
  // linesBeforeBlock_ needs an entry for the block that holds `offset`, including the text's end.
  const std::size_t block = offset / kBlock;
  const std::size_t start = block * kBlock;
  // The line ends still in the text, counted at once, then those the parse
  // wrote over, which are few and noted.
  std::size_t lines = linesBeforeBlock_[block] +
                      static_cast<std::size_t>(std::count(text.data() + start, text.data() + offset, '\n'));
  const auto first = std::lower_bound(afterNames_.begin(), afterNames_.end(), static_cast<std::uint32_t>(start));
  // A noted offset that still holds '\n' was already counted by std::count, so only those now '\0'
  // are added and none is counted twice.
  for (auto at = first; at != afterNames_.end() && *at < offset; ++at) lines += text[*at] == '\0';
  return lines;
}

std::size_t LineTable::CutLinesBefore(std::size_t offset) const {
  // Cut bytes standing at the offset itself came before it.
  const auto cutsBefore = std::upper_bound(cuts_.begin(), cuts_.end(), offset,
                                           [](std::size_t at, const Cut& cut) { return at < cut.at; });
  const auto cutCount = static_cast<std::size_t>(cutsBefore - cuts_.begin());
  // Example: cuts at 10 with 2 newlines and at 40 with 1 give newlinesThrough_ {2, 3}; offset 40
  // gets 3, offset 39 gets 2.
  return cutCount > 0 ? newlinesThrough_[cutCount - 1] : 0;
}

std::size_t LineTable::Line(std::string_view text, std::size_t offset) const {
  if (!usable_ || linesBeforeBlock_.empty()) return 0;
  offset = std::min(offset, text.size());
  // 1-based; 0 when the table is unusable or has no blocks.
  return LinesBefore(text, offset) + 1 + CutLinesBefore(offset);
}

std::size_t LineTable::LineStart(std::string_view text, std::size_t offset) const {
  while (offset > 0 && !IsLineEnd(text, offset - 1)) --offset;
  return offset;
}

// `replacedBy` is the length of what now stands in the buffer just before `at`. Example: removing
// "ab\ncd" gives newlines 1 and lastLineChars 2.
LineTable::Cut LineTable::Measure(std::string_view removed, std::size_t at, std::size_t replacedBy) {
  Cut cut;
  cut.at = at;
  cut.replacedBy = replacedBy;
  std::size_t lastLineStart = 0;
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (removed[i] == '\n') {
      ++cut.newlines;
      lastLineStart = i + 1;
    }
  }
  cut.lastLineChars = CountChars(removed, lastLineStart, removed.size());
  return cut;
}

void LineTable::SetCuts(std::vector<Cut> cuts) {
  cuts_ = std::move(cuts);
  newlinesThrough_.clear();
  newlinesThrough_.reserve(cuts_.size());
  std::size_t total = 0;
  // Running total, so newlinesThrough_[i] is the sum of newlines in cuts 0 through i.
  for (const Cut& cut : cuts_) newlinesThrough_.push_back(total += cut.newlines);
}

std::pair<std::size_t, std::size_t> LineTable::Locate(std::string_view text, std::size_t offset) const {
  if (!usable_ || linesBeforeBlock_.empty()) return {0, 0};
  offset = std::min(offset, text.size());
  std::size_t line = LinesBefore(text, offset) + 1;
  const std::size_t lineStart = LineStart(text, offset);

  // Cut bytes standing at the offset itself came before it.
  const auto cutsBefore = std::upper_bound(cuts_.begin(), cuts_.end(), offset,
                                           [](std::size_t at, const Cut& cut) { return at < cut.at; });
  const auto cutCount = static_cast<std::size_t>(cutsBefore - cuts_.begin());
  if (cutCount > 0) line += newlinesThrough_[cutCount - 1];

  // Back from the offset to the start of its line in the file, through the
  // cuts on the buffer's line.
  std::size_t column = 1;
  std::size_t end = offset;
  // Example: a cut at 6 of "abc", replaced by one byte at 5, with offset 8 on a line starting at
  // 0, gives a column of 1 + 2 + 3; end then moves to 5 and the 5 characters before it are added,
  // for 11. A cut whose text held a newline ends the walk, since the file's line began inside it.
  for (auto cut = cutsBefore; cut != cuts_.begin();) {
    --cut;
    if (cut->at < lineStart) break;
    column += CountChars(text, cut->at, end) + cut->lastLineChars;
    if (cut->newlines > 0) return {line, column};
    // Steps over the replacement bytes, which stand for removed text that has already been
    // counted.
    end = cut->at - cut->replacedBy;
  }
  return {line, column + CountChars(text, lineStart, end)};
}

}  // namespace pontexa::saga::detail
