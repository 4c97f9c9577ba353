#include "text/cp1252.h"

#include <gtest/gtest.h>

namespace pontexa::text {
namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUnicode) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp1252ToUnicode(static_cast<unsigned char>(b));
    ASSERT_EQ(UnicodeToCp1252(cp), static_cast<unsigned char>(b)) << b;
  }
  const std::string all = [] {
    std::string s;
    for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all);
}

TEST(Cp1252, HoldsTheSpanishLettersAndTheEuro) {
  EXPECT_EQ(Utf8ToAnsi("Matemáticas"), "Matem\xE1ticas");
  EXPECT_EQ(Utf8ToAnsi("Ñ€"), "\xD1\x80");
  EXPECT_EQ(AnsiToUtf8("\x80\x8A"), "€Š");
  EXPECT_EQ(Utf8ToAnsi("Matemáticas").substr(0, 6), Utf8ToAnsi("Matemá"));
}

TEST(Cp1252, WhatItCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToAnsi("Ω≠😀"), "???");
  EXPECT_EQ(Utf8ToAnsi("a\xFF" "b\xC3"), "a?b?");    // malformed bytes, truncated sequence
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "?");            // overlong '/'
  EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "?");        // a lone surrogate
  EXPECT_EQ(Utf16ToAnsi(u"x\U0001F600y\xD800"), "x?y?");
}

// A sequence complete in its bytes but not a character is one '?'; any other
// fault costs only its first byte, and the next is read again.
TEST(Cp1252, HowMuchOfABadSequenceOneQuestionMarkTakes) {
  struct Case {
    std::string utf8;
    std::string ansi;
  };
  for (const Case& c : {Case{"\xC1\xBF", "?"},                      // overlong, two bytes
                        Case{"\xE0\x80\xAF", "?"},                  // overlong, three bytes
                        Case{"\xF0\x80\x80\xAF", "?"},              // overlong, four bytes
                        Case{"\xF4\x90\x80\x80", "?"},              // past U+10FFFF
                        Case{"\xF5\x80\x80\x80" "a", "?a"},         // a lead past U+10FFFF
                        Case{"\xF8\x88\x80\x80\x80", "?????"},     // no five-byte sequences
                        Case{"\x80\xBF", "??"},                      // continuation bytes alone
                        Case{"\xC3" "A", "?A"},                      // the next byte read again
                        Case{"\xE2\x82" "A", "??A"},
                        Case{"\xE2\x82", "??"},                      // cut short at the end
                        Case{"\xF0\x9F\x98", "???"},
                        Case{"\xE2\x82\xAC\xC3\xB1", "\x80\xF1"}}) {  // well formed
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << ::testing::PrintToString(c.utf8);
  }
}

TEST(Cp1252, CaseRulesIncludeAccentedLetters) {
  EXPECT_TRUE(SameTextIgnoringCase(Utf8ToAnsi("ÉÑÇŠŒŽŸ"), Utf8ToAnsi("éñçšœžÿ")));
  EXPECT_TRUE(SameTextIgnoringCase("ESO1a", "ESO1A"));
  EXPECT_FALSE(SameTextIgnoringCase("ESO1", "ESO1A"));
  EXPECT_FALSE(SameTextIgnoringCase(Utf8ToAnsi("×"), Utf8ToAnsi("÷")));
  EXPECT_EQ(AnsiUpperCase(Utf8ToAnsi("ßµ")), Utf8ToAnsi("ßµ"));
  EXPECT_EQ(CaseInsensitiveKey(Utf8ToAnsi("GIMNASIO Á")), CaseInsensitiveKey(Utf8ToAnsi("gimnasio á")));
  EXPECT_EQ(AsciiLowerCase(Utf8ToAnsi("EXPORTAR É")), Utf8ToAnsi("exportar É"));
}

}  // namespace
}  // namespace pontexa::text
