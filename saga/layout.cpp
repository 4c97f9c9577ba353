/*
 * Locates the root element in raw XML bytes before a full parse. ScanLayout steps over the
 * prolog's declarations, comments and doctype, then peels trailing comments and processing
 * instructions off the end, and reports any text on either side as a problem with its offset. On
 * request it also notes where a start tag is followed at once by an end tag. FindRootChildren runs
 * ChildScanner, a strict one-pass reader, over the root's content and returns the byte spans of
 * the root's direct children with a given name, or nothing when it meets markup it will not
 * accept. Offsets throughout are bytes into the same text.
 */
#include "saga/detail/layout.h"

#include "saga/detail/references.h"
#include "saga/detail/xml_chars.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pontexa::saga::detail {
namespace {

bool IsSpace(char c) { return IsXmlSpace(c); }

// Bytes the parser takes into a name (any of a multi-byte character).
bool IsNameStartByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

// Digits, '-' and '.' may follow the first byte but may not start a name.
bool IsNameByte(char c) { return IsNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }


bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  // Compares only when enough bytes remain after `at`, so a prefix running past the end gives
  // false instead of reading out of range; `at` must not exceed the size.
  return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::size_t from, std::size_t end, std::string_view suffix) {
  // The suffix must fit between `from` and `end`, so a match never reaches back before `from`.
  return end - from >= suffix.size() && text.compare(end - suffix.size(), suffix.size(), suffix) == 0;
}

// End (one past '>') of a doctype starting at `at`, or npos. Skips quoted
// literals, comments, processing instructions and the internal subset's
// brackets.
std::size_t DoctypeEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  // Starts after the 9 bytes of "<!DOCTYPE".
  for (std::size_t i = at + 9; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = text.find(c, i + 1);
      // An unclosed literal, comment or instruction leaves the doctype without an end, and npos
      // goes back to the caller.
      if (close == std::string_view::npos) return close;
      i = close;
    } else if (c == '<' && StartsWith(text, i, "<!--")) {
      const std::size_t close = text.find("-->", i + 4);
      if (close == std::string_view::npos) return close;
      // Lands on the '>' of "-->" so that the loop's increment moves past it.
      i = close + 2;
    } else if (c == '<' && StartsWith(text, i, "<?")) {
      const std::size_t close = text.find("?>", i + 2);
      if (close == std::string_view::npos) return close;
      i = close + 1;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Adds to layout.emptyPairs the offset of the name of each start tag inside the root that is
// followed at once by an end tag, so <a x="1"></a> gives the offset of 'a'. Needs rootStart and
// rootEnd already set.
void FindEmptyPairs(std::string_view text, SourceLayout& layout) {
  // Offsets are stored as uint32, so tags beyond that range are left out instead of being
  // truncated.
  const std::size_t limit = std::min(text.size(), static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max()));
  for (std::size_t hit = text.find("></", layout.rootStart); hit != std::string_view::npos && hit < layout.rootEnd;
       hit = text.find("></", hit + 3)) {
    // A '/' before the '>' makes it an empty-element tag, not the first half of a pair.
    if (hit == 0 || text[hit - 1] == '/') continue;
    // Walks back from the '>' to the '<' that opens this tag.
    std::size_t open = hit;
    while (open > layout.rootStart && text[open] != '<') --open;
    // There must be at least one byte between '<' and '>', so "<></" is not taken.
    if (text[open] != '<' || open + 1 >= hit) continue;
    const char kind = text[open + 1];
    // End tags, comments, CDATA sections and instructions that stand right before "</" are not
    // start tags.
    if (kind == '/' || kind == '!' || kind == '?') continue;
    if (open + 1 < limit) layout.emptyPairs.push_back(static_cast<std::uint32_t>(open + 1));
  }
}

// Whether the root element starting at `start` ('<') ends exactly at `end`
// (one past a '>'): with its end tag "</name>", or as an empty-element tag.
// Whatever else ends in '>' there is text after the root.
bool RootEndsAt(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t nameEnd = start + 1;
  while (nameEnd < end && IsNameByte(text[nameEnd])) ++nameEnd;
  const std::string_view name = text.substr(start + 1, nameEnd - start - 1);
  std::size_t close = end - 1;  // the '>'
  while (close > nameEnd && IsSpace(text[close - 1])) --close;
  // Example: for <doc>x</doc>, close is the final '>' and the bytes before it are "</doc". The
  // length test keeps the end tag from overlapping the start tag's own name, so a lone <doc> does
  // not pass here.
  if (close >= nameEnd + name.size() + 2 && text.substr(close - name.size(), name.size()) == name &&
      text.substr(close - name.size() - 2, 2) == "</")
    return true;
  // The start tag, its quoted values skipped, ending in "/>" right at `end`.
  for (std::size_t i = nameEnd; i < end; ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      const std::size_t quote = text.find(text[i], i + 1);
      // An unclosed quote, or one closed only past `end`, means the start tag does not end here.
      if (quote == std::string_view::npos || quote >= end) return false;
      i = quote;
    } else if (text[i] == '>') {
      // The first '>' outside quotes ends the start tag and settles the answer either way.
      return i + 1 == end && text[i - 1] == '/';
    }
  }
  return false;
}

}  // namespace

// Prolog: each pass skips whitespace and then exactly one instruction, comment or doctype,
// counting it in nodesBefore, until a start tag is reached.
SourceLayout ScanLayout(std::string_view text, bool emptyPairs) {
  SourceLayout layout;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size()) return layout;
    std::size_t end = std::string_view::npos;
    if (StartsWith(text, at, "<?")) {
      end = text.find("?>", at + 2);
      if (end != std::string_view::npos) end += 2;
    } else if (StartsWith(text, at, "<!--")) {
      end = text.find("-->", at + 4);
      if (end != std::string_view::npos) end += 3;
    } else if (StartsWith(text, at, "<!DOCTYPE")) {
      end = DoctypeEnd(text, at);
    } else if (text[at] == '<' && at + 1 < text.size() && text[at + 1] != '!' && text[at + 1] != '/') {
      // A '<' followed by anything but '!' or '/' is taken as the root's start tag; its name is
      // not checked here.
      break;
    } else {
      // Anything else, such as a stray end tag, a CDATA section or plain text, is reported at its
      // offset.
      layout.problem.emplace(at, "hay texto antes del elemento raíz");
      return layout;
    }
    if (end == std::string_view::npos) return layout;  // the parser reports it
    at = end;
    ++layout.nodesBefore;
  }
  layout.rootFound = true;
  layout.rootStart = at;

  // Epilog, read backwards: trailing whitespace is dropped and each trailing comment or
  // instruction is peeled off and counted in nodesAfter. Example: for <r/>\n<!-- c -->\n the text
  // ends with "-->", its "<!--" is found, and end moves back to just after <r/>.
  std::size_t end = text.size();
  for (;;) {
    while (end > at && IsSpace(text[end - 1])) --end;
    std::size_t open = std::string_view::npos;
    if (EndsWith(text, at, end, "-->")) {
      open = text.rfind("<!--", end - 3);
    } else if (EndsWith(text, at, end, "?>")) {
      open = text.rfind("<?", end - 2);
    }
    // Stops when no suffix matches, or when the opening found would lie at or before the root's
    // '<'.
    if (open == std::string_view::npos || open <= at) break;
    end = open;
    ++layout.nodesAfter;
  }
  // The last byte left must be '>'; if it is not, or nothing is left, the bytes there are reported
  // as text after the root.
  if (end == at || text[end - 1] != '>') {
    layout.problem.emplace(end, "hay texto después del elemento raíz");
  } else if (!RootEndsAt(text, at, end)) {
    // The text ends in '>' but not as the root's own end, so the offset of that '>' is kept
    // instead of being reported as a problem.
    layout.textAfterRoot = end - 1;
  }
  // One past the root's last '>' once the epilog is removed; it also bounds FindEmptyPairs'
  // search.
  layout.rootEnd = end;
  if (emptyPairs) FindEmptyPairs(text, layout);
  return layout;
}

namespace {

// A strict reader of the markup inside the root: each step either moves past
// one construct the parser would take as it stands and a conforming parser
// would too, or gives up. What it cuts out is never parsed, so it judges it
// by the same rules the tree is judged by afterwards.
class ChildScanner {
 public:
  // Only views are kept, so the text and the wanted name must outlive the scanner.
  ChildScanner(std::string_view text, std::string_view wanted) : text_(text), wanted_(wanted) {}

  // Reads the root's start tag, then alternates between a run of text and one markup construct
  // until the root's end tag empties open_. Returns (start, one past end) for each wanted child in
  // document order, or nullopt at the first construct it refuses, including running out of '<'
  // before the root closes. An empty-element root gives an empty list.
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> Run(std::size_t rootStart) {
    at_ = rootStart;
    if (!StartTag()) return std::nullopt;
    while (!open_.empty()) {
      const char* const begin = text_.data() + at_;
      const void* next = std::memchr(begin, '<', text_.size() - at_);
      if (!next) return std::nullopt;
      const auto textLength = static_cast<std::size_t>(static_cast<const char*>(next) - begin);
      if (!IsGoodText(text_.substr(at_, textLength))) return std::nullopt;
      at_ += textLength;
      const char kind = Peek(1);
      bool ok = false;
      if (kind == '/') {
        ok = EndTag();
      } else if (kind == '!') {
        // A CDATA section is skipped to its first "]]>" without looking inside it.
        ok = Comment() || Skip("<![CDATA[", "]]>");
      } else if (kind == '?') {
        ok = Instruction();
      } else {
        ok = StartTag();
      }
      if (!ok) return std::nullopt;
    }
    return std::move(found_);
  }

 private:
  // Gives '\0' past the end, which matches none of the characters the callers test for, so
  // lookahead near the end needs no bounds check of its own.
  char Peek(std::size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  bool IsSpaceAt() const { return at_ < text_.size() && IsSpace(text_[at_]); }
  bool SkipSpace() {
    const std::size_t from = at_;
    while (IsSpaceAt()) ++at_;
    return at_ != from;
  }
  // On a name that the byte rules accept but IsName refuses, at_ has already moved past it; every
  // caller gives up on an empty result, so that position is never used.
  std::string_view Name() {
    if (at_ >= text_.size() || !IsNameStartByte(text_[at_])) return {};
    const std::size_t from = at_;
    while (at_ < text_.size() && IsNameByte(text_[at_])) ++at_;
    const std::string_view name = text_.substr(from, at_ - from);
    return IsName(name) ? name : std::string_view();
  }
  // Character data may not contain "]]>", and its references are checked in content context
  // against a default-constructed Entities.
  static bool IsGoodText(std::string_view text) {
    static const Entities kNone;
    return text.find("]]>") == std::string_view::npos &&
           !CheckReferences(text, ReferenceContext::Content, kNone).has_value();
  }
  // The first "--" after "<!--" must be followed by '>', so a comment such as <!-- a -- b --> is
  // refused.
  bool Comment() {
    if (!StartsWith(text_, at_, "<!--")) return false;
    const std::size_t close = text_.find("--", at_ + 4);
    if (close == std::string_view::npos || close + 2 >= text_.size() || text_[close + 2] != '>') return false;
    at_ = close + 3;
    return true;
  }
  bool Skip(std::string_view opening, std::string_view closing) {
    if (!StartsWith(text_, at_, opening)) return false;
    const std::size_t close = text_.find(closing, at_ + opening.size());
    if (close == std::string_view::npos) return false;
    at_ = close + closing.size();
    return true;
  }

  // Called with at_ on "<?".
  bool Instruction() {
    at_ += 2;
    const std::string_view target = Name();
    // A declaration inside the root is the parser's to refuse.
    if (target.empty() || (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                           (target[2] | 0x20) == 'l'))
      return false;
    // With no data the target runs straight into "?>"; otherwise at least one space must follow
    // the target, so <?t?> and <?t x?> pass but <?t"x"?> does not.
    if (Peek(0) == '?' && Peek(1) == '>') {
      at_ += 2;
      return true;
    }
    if (!SkipSpace()) return false;
    const std::size_t close = text_.find("?>", at_);
    if (close == std::string_view::npos) return false;
    at_ = close + 2;
    return true;
  }

  // Called with at_ on '<'. Each attribute needs whitespace before it, a name not yet used in this
  // tag, an '=' with optional spaces around it, and a quoted value whose bytes pass the
  // attribute-value reference check.
  bool StartTag() {
    const std::size_t start = at_;
    ++at_;
    const std::string_view name = Name();
    if (name.empty()) return false;
    bool empty = false;
    attributes_.clear();
    for (;;) {
      const bool spaced = SkipSpace();
      if (Peek(0) == '>') {
        ++at_;
        break;
      }
      if (Peek(0) == '/') {
        if (Peek(1) != '>') return false;
        at_ += 2;
        empty = true;
        break;
      }
      // Attributes run together without space, as in <a x="1"y="2">, are refused.
      if (!spaced) return false;
      const std::string_view attribute = Name();
      if (attribute.empty() || std::find(attributes_.begin(), attributes_.end(), attribute) != attributes_.end())
        return false;
      attributes_.push_back(attribute);
      SkipSpace();
      if (Peek(0) != '=') return false;
      ++at_;
      SkipSpace();
      const char quote = Peek(0);
      if (quote != '"' && quote != '\'') return false;
      const std::size_t close = text_.find(quote, at_ + 1);
      static const Entities kNone;
      if (close == std::string_view::npos ||
          CheckReferences(text_.substr(at_ + 1, close - at_ - 1), ReferenceContext::AttributeValue, kNone))
        return false;
      at_ = close + 1;
    }
    // Only the root is open while one of its children is read, so deeper elements with the wanted
    // name are not matched; the root itself is read with open_ empty and is never matched either.
    const bool wanted = open_.size() == 1 && name == wanted_;
    if (wanted && empty) found_.emplace_back(start, at_);
    if (wanted && !empty) sectionStart_ = start;
    if (!empty) open_.push_back(name);
    return true;
  }

  bool EndTag() {
    at_ += 2;
    // The end tag must name the innermost open element; Run's loop keeps open_ non-empty whenever
    // this is called.
    if (Name() != open_.back()) return false;
    SkipSpace();
    if (Peek(0) != '>') return false;
    ++at_;
    open_.pop_back();
    // When only the root is left open, the wanted child has just closed; its span runs from its
    // '<' to one past this end tag's '>'.
    if (open_.size() == 1 && sectionStart_ != std::string_view::npos) {
      found_.emplace_back(sectionStart_, at_);
      sectionStart_ = std::string_view::npos;
    }
    return true;
  }

  std::string_view text_;
  std::string_view wanted_;
  std::size_t at_ = 0;
  // Names of the open elements, root first.
  std::vector<std::string_view> open_;
  std::vector<std::string_view> attributes_;  // of the start tag being read
  // Start of the wanted child being read, npos between such children.
  std::size_t sectionStart_ = std::string_view::npos;
  std::vector<std::pair<std::size_t, std::size_t>> found_;
};

}  // namespace

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> FindRootChildren(std::string_view text,
                                                                                 std::size_t rootStart,
                                                                                 std::string_view name) {
  // rootStart must point at the root's '<', as ScanLayout's rootStart does; otherwise nothing is
  // scanned.
  if (rootStart >= text.size() || text[rootStart] != '<') return std::nullopt;
  return ChildScanner(text, name).Run(rootStart);
}

}  // namespace pontexa::saga::detail
