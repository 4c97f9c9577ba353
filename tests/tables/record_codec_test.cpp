// The one text format of the journal and the copy's index: what is written
// reads back as it was, and what Pontexa never writes is refused, never
// guessed at.

#include "tables/record_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pontexa::tables::records {
namespace {

TEST(RecordCodec, AnyValueGoesOutAndComesBackAsItWas) {
  const std::vector<std::string> valores = {"", "ASIGNOMT", "C:\\QORDA\\", "a\tb", "línea\nsegunda\r\n", "\\t", "-",
                                            std::string("nul\0dentro", 10), "q\xf1o"};
  std::string texto;
  for (const std::string& valor : valores) AppendRecord(texto, {"clave", valor});
  bool completo = false;
  const std::vector<Line> lineas = Lines(texto, &completo);
  EXPECT_TRUE(completo);
  ASSERT_EQ(lineas.size(), valores.size());
  for (std::size_t i = 0; i < valores.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lineas[i].number, i + 1);
    const std::vector<std::string_view> campos = Fields(lineas[i].text);
    ASSERT_EQ(campos.size(), 2u);
    EXPECT_EQ(campos[0], "clave");
    EXPECT_EQ(Unescaped(campos[1]), valores[i]);
  }
}

TEST(RecordCodec, LinesSkipBlanksDropCarriageReturnsAndSayWhetherTheLastEnded) {
  bool completo = true;
  const std::vector<Line> lineas = Lines("uno\r\n\n\ttres\ncuatro", &completo);
  ASSERT_EQ(lineas.size(), 3u);
  EXPECT_EQ(lineas[0].text, "uno");
  EXPECT_EQ(lineas[1].number, 3u);
  EXPECT_EQ(lineas[1].text, "\ttres");
  EXPECT_EQ(lineas[2].text, "cuatro");
  EXPECT_FALSE(completo);
  EXPECT_EQ(Fields("\ttres"), (std::vector<std::string_view>{"", "tres"}));
}

TEST(RecordCodec, WhatIsNeverWrittenIsRefused) {
  struct Caso {
    const char* texto;
    bool escape, numero, tabla, hex;
  };
  // Each text read as an escaped field, a number, a table's name and 4 hex digits.
  const Caso casos[] = {
      {"12", true, true, true, false},
      {"0", true, true, true, false},
      {"ASIGNOMT", true, false, true, false},
      {"DIASHORAST", true, false, true, false},
      {"ABCDEFGHIJKL", true, false, false, false},  // longer than a dBase name
      {"SOLUC_2", true, false, true, false},
      {"soluc", true, false, false, false},
      {"", true, false, false, false},
      {"-1", true, false, false, false},
      {"+1", true, false, false, false},
      {" 1", true, false, false, false},
      {"18446744073709551616", true, false, false, false},  // past 64 bits
      {"18446744073709551615", true, true, false, false},
      {"ab09", true, false, false, true},
      {"AB09", true, false, true, false},
      {"ab0", true, false, false, false},
      {"a\\xb", false, false, false, false},
      {"fin\\", false, false, false, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(Unescaped(caso.texto).has_value(), caso.escape);
    EXPECT_EQ(ParseNumber(caso.texto).has_value(), caso.numero);
    EXPECT_EQ(IsTableName(caso.texto), caso.tabla);
    EXPECT_EQ(IsLowerHex(caso.texto, 4), caso.hex);
  }
  EXPECT_EQ(ParseNumber("18446744073709551615"), std::uint64_t{18446744073709551615ULL});
  EXPECT_EQ(Number(0), "0");
  EXPECT_EQ(Number(3080), "3080");
}

TEST(RecordCodec, AForeignFieldIsShownShortAndPrintable) {
  EXPECT_EQ(Shown("tesis.docx"), "'tesis.docx'");
  EXPECT_EQ(Shown("q\xf1o\n"), "'q?o?'");
  EXPECT_EQ(Shown(std::string(100, 'x')), "'" + std::string(60, 'x') + "...'");
}

}  // namespace
}  // namespace pontexa::tables::records
