#include "saga/detail/text_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/wide_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pontexa::saga::detail {
namespace {

// The parser ends a name at the first byte that cannot continue it, writing
// its NUL there; a name's bytes are these.
constexpr std::array<bool, 256> kNameByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
  return table;
}();

std::string Hex(char32_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "U+";
  const int digits = c > 0xFFFF ? 6 : 4;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
  return out;
}

std::string Forbidden(char32_t c) {
  if (c == 0) return "carácter nulo en el texto";
  return "carácter no permitido en XML (" + Hex(c) + ")";
}

class Scanner {
 public:
  Scanner(std::string_view text, bool lines) : text_(text), recordLines_(lines) {
    if (lines) linesBeforeBlock_.reserve(text.size() / LineTable::kBlock + 2);
  }

  ScannedText Run() {
    const std::size_t size = text_.size();
    std::size_t at = 0;
    while (at < size && !problem_) {
#if defined(__SSE2__)
      // Sixteen bytes at a time while they are plain: printable ASCII, line
      // ends, tabs and carriage returns. Anything else is looked at byte by byte.
      if (size - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at));
        // Signed: bytes from 0x80 up count as below 0x20 too.
        const auto look = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
        if (look == 0) {
          at += 16;
          continue;
        }
        const __m128i lineEnd = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
        const auto allowed = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lineEnd, blank)));
        if ((look & ~allowed) == 0) {
          for (auto ends = static_cast<unsigned>(_mm_movemask_epi8(lineEnd)); ends != 0; ends &= ends - 1)
            LineEnd(at + static_cast<std::size_t>(std::countr_zero(ends)));
          at += 16;
          continue;
        }
      }
#endif
      at = Careful(at, std::min(size, at + 16));
    }
    if (!recordLines_) return {LineTable::Unusable(), std::move(problem_)};
    const std::size_t blocks = size / LineTable::kBlock + 1;
    while (linesBeforeBlock_.size() < blocks) linesBeforeBlock_.push_back(lines_);
    return {LineTable(std::move(linesBeforeBlock_), std::move(afterNames_)), std::move(problem_)};
  }

 private:
  // Inlined: a district's file has a line end every few dozen bytes.
  [[gnu::always_inline]] void LineEnd(std::size_t offset) {
    if (!recordLines_) return;
    if (offset >= nextBlock_) [[unlikely]] NewBlocks(offset);
    ++lines_;
    if (offset > 0 && kNameByte[static_cast<unsigned char>(text_[offset - 1])])
      afterNames_.push_back(static_cast<std::uint32_t>(offset));
  }

  [[gnu::noinline]] void NewBlocks(std::size_t offset) {
    while (offset >= nextBlock_) {
      linesBeforeBlock_.push_back(lines_);
      nextBlock_ += LineTable::kBlock;
    }
  }

  void Fail(std::size_t offset, char32_t c) { problem_ = Malformation{offset, Forbidden(c)}; }

  // Byte by byte from `at` until `stop` (a character may run past it).
  std::size_t Careful(std::size_t at, std::size_t stop) {
    while (at < stop) {
      const auto byte = static_cast<unsigned char>(text_[at]);
      if (byte >= 0x20 && byte < 0x80) {
        ++at;
        continue;
      }
      if (byte < 0x80) {
        if (byte == '\n') {
          LineEnd(at);
        } else if (!IsXmlChar(byte)) {
          Fail(at, byte);
          return stop;
        }
        ++at;
        continue;
      }
      const platform::Utf8Step step = platform::DecodeUtf8(text_.substr(at), platform::Utf8Resync::FirstByte);
      if (step.status != platform::Utf8Status::Character) {
        problem_ = Malformation{at, "secuencia de bytes que no es UTF-8 válido"};
        return stop;
      }
      if (!IsXmlChar(step.code)) {
        Fail(at, step.code);
        return stop;
      }
      at += step.length;
    }
    return at;
  }

  std::string_view text_;
  bool recordLines_;
  std::vector<std::uint32_t> linesBeforeBlock_;
  std::vector<std::uint32_t> afterNames_;
  std::uint32_t lines_ = 0;
  std::size_t nextBlock_ = 0;
  std::optional<Malformation> problem_;
};

}  // namespace

ScannedText ScanText(std::string_view utf8) {
  // Past 32-bit offsets positions cannot be told; the characters are judged all the same.
  return Scanner(utf8, utf8.size() <= std::numeric_limits<std::uint32_t>::max()).Run();
}

}  // namespace pontexa::saga::detail
