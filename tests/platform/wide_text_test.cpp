#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace pontexa::platform {
namespace {

TEST(WideText, RoundTripsEveryPlane) {
  const std::string text = "C:\\Users\\José Ñúñez\\centro público € 😀.xml";
  const std::u16string wide = Utf16FromUtf8(text);
  EXPECT_EQ(wide, u"C:\\Users\\José Ñúñez\\centro público € 😀.xml");
  EXPECT_EQ(Utf8FromUtf16(wide), text);
}

TEST(WideText, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  for (const Case& c : {Case{"a\xFF" "b", u"a\uFFFDb"},           // not a lead byte
                        Case{"\xC3", u"\uFFFD"},                  // cut short
                        Case{"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
                        Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
                        Case{"\xC3" "A", u"\uFFFDA"},            // the next byte is tried again
                        Case{"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},  // overlong, three bytes
                        Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
                        Case{"\xF5\x80" "a", u"\uFFFD\uFFFDa"},
                        Case{"\xE2\x82" "A", u"\uFFFD\uFFFDA"},
                        Case{"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},  // cut short at the end
                        Case{"\xF0\x9F\x98\x80\xC3\xB1", u"\U0001F600\u00F1"}}) {  // well formed
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
  }
  // A lone surrogate, as a Windows name may hold.
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"x") + char16_t{0xD800} + u"y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t{0xDC00})), "\xEF\xBF\xBD");
}

// One row a byte sequence: what each way of resynchronising makes of it.
TEST(WideText, DecodesOneSequenceUnderEachResync) {
  constexpr auto C = Utf8Status::Character;
  constexpr auto I = Utf8Status::Invalid;
  constexpr auto S = Utf8Status::Incomplete;  // short
  struct Expected {
    Utf8Status status;
    std::size_t length;
  };
  struct Case {
    std::string_view bytes;
    char32_t code;  // when a character
    Expected firstByte, wholeWhenComplete, wholeAsAnnounced;
  };
  const Case cases[] = {
      {"A", U'A', {C, 1}, {C, 1}, {C, 1}},
      {"\x7F", 0x7F, {C, 1}, {C, 1}, {C, 1}},
      {"\xC2\x80", 0x80, {C, 2}, {C, 2}, {C, 2}},
      {"\xDF\xBF", 0x7FF, {C, 2}, {C, 2}, {C, 2}},
      {"\xE0\xA0\x80", 0x800, {C, 3}, {C, 3}, {C, 3}},
      {"\xED\x9F\xBF", 0xD7FF, {C, 3}, {C, 3}, {C, 3}},
      {"\xEE\x80\x80", 0xE000, {C, 3}, {C, 3}, {C, 3}},
      {"\xEF\xBF\xBF", 0xFFFF, {C, 3}, {C, 3}, {C, 3}},
      {"\xF0\x90\x80\x80", 0x10000, {C, 4}, {C, 4}, {C, 4}},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, {C, 4}, {C, 4}, {C, 4}},
      {"\xE2\x82\xAC\xC3\xB1", 0x20AC, {C, 3}, {C, 3}, {C, 3}},  // only the first sequence
      // Bytes that start nothing.
      {"\x80", 0, {I, 1}, {I, 1}, {I, 1}},
      {"\xBF\x80", 0, {I, 1}, {I, 1}, {I, 1}},
      {"\xF8\x88\x80\x80\x80", 0, {I, 1}, {I, 1}, {I, 1}},
      {"\xFF", 0, {I, 1}, {I, 1}, {I, 1}},
      // Well shaped, but no character.
      {"\xC0\x80", 0, {I, 1}, {I, 2}, {I, 1}},  // overlong
      {"\xC1\xBF", 0, {I, 1}, {I, 2}, {I, 1}},
      {"\xE0\x9F\xBF", 0, {I, 1}, {I, 3}, {I, 3}},
      {"\xF0\x8F\xBF\xBF", 0, {I, 1}, {I, 4}, {I, 4}},
      {"\xED\xA0\x80", 0, {I, 1}, {I, 3}, {I, 3}},  // surrogates
      {"\xED\xBF\xBF", 0, {I, 1}, {I, 3}, {I, 3}},
      {"\xF4\x90\x80\x80", 0, {I, 1}, {I, 4}, {I, 4}},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, {I, 1}, {I, 4}, {I, 1}},
      {"\xF7\xBF\xBF\xBF", 0, {I, 1}, {I, 4}, {I, 1}},
      // A byte that does not continue the sequence.
      {"\xC3" "A", 0, {I, 1}, {I, 1}, {I, 2}},
      {"\xE2\x82" "A", 0, {I, 1}, {I, 1}, {I, 3}},
      {"\xE2" "A\x82", 0, {I, 1}, {I, 1}, {I, 3}},
      {"\xF0\x9F\x98" "A", 0, {I, 1}, {I, 1}, {I, 4}},
      {"\xE0\x80" "A", 0, {I, 1}, {I, 1}, {I, 3}},  // found before the overlong form
      // Fewer bytes than the lead announces, whatever they are.
      {"\xC3", 0, {S, 1}, {S, 1}, {S, 1}},
      {"\xE2\x82", 0, {S, 1}, {S, 1}, {S, 2}},
      {"\xE2" "A", 0, {S, 1}, {S, 1}, {S, 2}},
      {"\xF0\x9F\x98", 0, {S, 1}, {S, 1}, {S, 3}},
      {"\xC0", 0, {S, 1}, {S, 1}, {I, 1}},
      {"\xF5\x80", 0, {S, 1}, {S, 1}, {I, 1}},
  };
  for (const Case& c : cases) {
    for (const auto& [resync, expected] : {std::pair{Utf8Resync::FirstByte, c.firstByte},
                                           std::pair{Utf8Resync::WholeWhenComplete, c.wholeWhenComplete},
                                           std::pair{Utf8Resync::WholeAsAnnounced, c.wholeAsAnnounced}}) {
      const Utf8Step step = DecodeUtf8(c.bytes, resync);
      const std::string where = ::testing::PrintToString(std::string(c.bytes)) + " resync " +
                                std::to_string(static_cast<int>(resync));
      EXPECT_EQ(step.status, expected.status) << where;
      EXPECT_EQ(step.length, expected.length) << where;
      if (expected.status == C) {
        EXPECT_EQ(step.code, c.code) << where;
      }
    }
  }
}

}  // namespace
}  // namespace pontexa::platform
