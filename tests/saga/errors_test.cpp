#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "saga/document.h"
#include "support/temp_folder.h"

namespace pontexa::saga {
namespace {

std::string ErrorOf(const std::string& bytes) {
  try {
    Document::Parse(bytes, "malo.xml");
  } catch (const DocumentError& error) {
    return error.what();
  }
  return "(sin error)";
}

TEST(LoadErrors, NotWellFormedNamesTheFileLineAndColumn) {
  struct Case {
    std::string bytes;
    std::string position;
  };
  const Case cases[] = {
      {"<document>\n  <a>\n  </b>\n</document>", "línea 3, columna"},
      {"<document>\r\n\r\n  <a x=1/>\r\n</document>", "línea 3, columna"},
      {"<document>\n  <a>", "línea 2, columna"},
      {"<document/>\n<second/>", "línea 2, columna 1"},
      {"texto\n<document/>", "línea 1, columna 1"},
      {"<document/>\nbasura", "línea 2, columna 7"},
      {"<document>\n<a>\xC3\xB1\xC3\xB1</b></document>", "línea 2, columna 8"},
      {std::string("<document>\n <a\0/></document>", 27), "línea 2, columna 4"},
      // The parser writes over the line end that closes a name; it still counts.
      {"<document\n>\n<a\n>\n<b\nx=\"1\"\nx=\"2\"/></a></document>", "línea 7, columna 1"},
      {"<document\r\n>\r\n<a\tx='1'\r\n>&bad;</a></document>", "línea 4, columna 2"},
  };
  // What it is for a school first, then where, for whoever looks closer.
  for (const Case& c : cases) {
    const std::string message = ErrorOf(c.bytes);
    EXPECT_EQ(message.rfind("El archivo 'malo.xml' está dañado o incompleto (quizá se cortó al copiarlo): no es un XML "
                            "válido en la " + c.position,
                            0),
              0u)
        << message;
  }
}

// Over a long file with lines of every length, a fault placed around the
// text's block and word boundaries is told at its line and column, whatever
// came before it (line ends after names, tabs, CRLF, letters beyond ASCII).
TEST(LoadErrors, PositionsHoldAcrossALongFile) {
  std::string body;
  for (int i = 0; body.size() < 9000; ++i) {
    body += "  <t" + std::string(static_cast<std::size_t>(i % 23), 'x') + (i % 3 == 0 ? "\n" : " ") + "a=\"" +
            std::string(static_cast<std::size_t>(i % 7), '\t') + "\xC3\xB1\"/>" + (i % 2 ? "\r\n" : "\n");
  }
  const std::string head = "<document>\n";
  const auto characters = [](std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  for (const std::size_t at : {2040u, 2047u, 2048u, 2049u, 4095u, 4096u, 6000u, 8191u, 8200u}) {
    // In a value, after its 'ñ': a control character is found before the
    // parse, a loose '&' after it (when the parser has written over the text).
    for (const std::string fault : {"\x01", "&"}) {
      const std::size_t value = body.find("\xC3\xB1\"", at) + 2;
      std::string file = head + body;
      file.insert(head.size() + value, fault);
      const std::string upTo = file.substr(0, head.size() + value);
      const std::size_t line = static_cast<std::size_t>(std::count(upTo.begin(), upTo.end(), '\n')) + 1;
      const std::size_t column = characters(std::string_view(upTo).substr(upTo.rfind('\n') + 1)) + 1;
      const std::string message = ErrorOf(file + "</document>");
      EXPECT_NE(message.find("línea " + std::to_string(line) + ", columna " + std::to_string(column) + ": "),
                std::string::npos)
          << at << ": " << message;
    }
  }
}

TEST(LoadErrors, AFileWithoutDocumentElementIsAnError) {
  for (const std::string bytes : {"", "   \n", "<?xml version=\"1.0\"?>\n<!-- solo un comentario -->\n"}) {
    const std::string message = ErrorOf(bytes);
    EXPECT_NE(message.find("'malo.xml'"), std::string::npos) << message;
    EXPECT_NE(message.find("no hay elemento raíz"), std::string::npos) << message;
  }
}

// Found by fuzzing: after line breaks the declaration was taken for a plain
// instruction, its bogus encoding ignored, and the save then wrote it first,
// where it made the saved file unreadable.
TEST(LoadErrors, ADeclarationThatDoesNotStartTheFileIsAnError) {
  for (const std::string bytes : {"\r\r<?xml version=\"1.0\" encoding=\"cursowindows-1252\"?>\n<document/>",
                                  "\n<?xml version=\"1.0\"?><document/>",
                                  "<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?>\n<document/>"}) {
    const std::string message = ErrorOf(bytes);
    EXPECT_EQ(message.rfind("El archivo 'malo.xml' está dañado o incompleto (quizá se cortó al copiarlo): no es un "
                            "XML válido en la línea ",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("la declaración XML no está al principio del archivo"), std::string::npos) << message;
  }
  EXPECT_NO_THROW(Document::Parse("<?xml version=\"1.0\"?>\n<document/>", "bueno.xml"));
}

TEST(LoadErrors, AnUnreadableFileIsNamed) {
  test_support::TempFolder folder;
  try {
    Document::Load(folder / "no-existe.xml");
    FAIL();
  } catch (const DocumentError& error) {
    EXPECT_NE(std::string(error.what()).find("no-existe.xml"), std::string::npos) << error.what();
  }
}

TEST(LoadErrors, ExternalEntitiesAndTheDtdAreNeverRead) {
  test_support::TempFolder folder;
  test_support::WriteBytes(folder / "secreto.txt", "SECRETO");
  const std::string secret = (folder / "secreto.txt").string();
  const std::string file =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE document SYSTEM \"file://" + secret +
      "\" [\n  <!ENTITY leak SYSTEM \"file://" + secret + "\">\n  <!ENTITY passwd SYSTEM \"file:///etc/passwd\">\n]>\n"
      "<document><teachers><teacher id=\"t\">&passwd;&leak;</teacher></teachers></document>\n";
  test_support::WriteBytes(folder / "xxe.xml", file);
  Document doc = Document::Load(folder / "xxe.xml");
  const auto teachers = doc.ElementsAlong("/document/teachers/teacher");
  ASSERT_EQ(teachers.size(), 1u);
  EXPECT_EQ(teachers[0].FirstChildText(), "&passwd;&leak;");
  EXPECT_EQ(doc.Serialize(), file);
}

TEST(LoadErrors, DeepNestingIsNoProblem) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  const Document doc = Document::Parse("<document>" + deep + "</document>", "hondo.xml");
  EXPECT_EQ(doc.DocumentElement().FirstChildText(), "x");
}

}  // namespace
}  // namespace pontexa::saga
