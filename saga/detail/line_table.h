#pragma once

// Lines of the text a document was parsed from, for telling where something
// is: line and column of a byte offset. Made from the bytes before the parse
// (ScanText) and asked afterwards, when the parser has written its string
// ends (NUL) over some bytes of the text in place; a line end it wrote over
// can only follow a name, and those are noted.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace pontexa::saga::detail {

class LineTable {
 public:
  static constexpr std::size_t kBlock = 2048;

  LineTable() = default;
  // `linesBeforeBlock`: for each block of kBlock bytes, the line ends before
  // its start (one block past the end of the text included);
  // `lineEndsAfterNames`: the offsets of the line ends that follow a byte of
  // a name, in order. ScanText makes them.
  LineTable(std::vector<std::uint32_t> linesBeforeBlock, std::vector<std::uint32_t> lineEndsAfterNames);
  // A text too long for 32-bit offsets: positions are told as 0.
  static LineTable Unusable();
  // 1-based line and column (in characters) of a byte offset of the same
  // text, before or after the parse.
  std::pair<std::size_t, std::size_t> Locate(std::string_view utf8, std::size_t offset) const;
  // The line alone, as Locate tells it, without walking back for the column:
  // the export asks it of every element it warns about.
  std::size_t Line(std::string_view utf8, std::size_t offset) const;

  // Bytes of the file that are not in the buffer: the `replacedBy` bytes
  // (of a single line) before offset `at` of the buffer stand for them. They
  // held `newlines` line ends and, after the last of them (or in all,
  // without any), `lastLineChars` characters. Positions are then told as in
  // the file.
  struct Cut {
    std::size_t at = 0;
    std::size_t replacedBy = 0;
    std::size_t newlines = 0;
    std::size_t lastLineChars = 0;
  };
  static Cut Measure(std::string_view removed, std::size_t at, std::size_t replacedBy);
  // In ascending order of `at`.
  void SetCuts(std::vector<Cut> cuts);

 private:
  bool IsLineEnd(std::string_view utf8, std::size_t at) const;
  std::size_t LinesBefore(std::string_view utf8, std::size_t offset) const;
  std::size_t CutLinesBefore(std::size_t offset) const;
  std::size_t LineStart(std::string_view utf8, std::size_t offset) const;

  std::vector<std::uint32_t> linesBeforeBlock_;  // line ends before each block of kBlock bytes
  std::vector<std::uint32_t> afterNames_;        // offsets of line ends right after a name character
  std::vector<Cut> cuts_;
  std::vector<std::size_t> newlinesThrough_;  // line ends cut up to and with each cut
  bool usable_ = true;
};

}  // namespace pontexa::saga::detail
