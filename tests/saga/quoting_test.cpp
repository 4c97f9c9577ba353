// The save writes every value between double quotes: a value whose file held
// a double quote (inside single quotes) is written with &quot; and reads the
// same; nothing the import writes can make the file malformed.

#include <gtest/gtest.h>

#include <string>

#include "saga/document.h"
#include "saga/section_writer.h"

namespace pontexa::saga {
namespace {

TEST(Quoting, AValueHoldingADoubleQuoteIsReEscapedAndReadsTheSame) {
  struct Case {
    std::string attribute;  // as the file has it
    std::string saved;      // as the save writes it
    std::string read;       // what it reads as, before and after
  };
  const Case cases[] = {
      {"texto='dijo \"hola\"'", "texto=\"dijo &quot;hola&quot;\"", "dijo \"hola\""},
      {"texto='\"'", "texto=\"&quot;\"", "\""},
      {"texto='it&apos;s \"x\" &amp; &#34;y&#34;'", "texto=\"it&apos;s &quot;x&quot; &amp; &#34;y&#34;\"",
       "it's \"x\" & \"y\""},
      {"texto=\"dijo 'hola'\"", "texto=\"dijo 'hola'\"", "dijo 'hola'"},
      {"texto='sin comillas'", "texto=\"sin comillas\"", "sin comillas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    const std::string file = "<document><nota " + c.attribute + " otro='1'/></document>";
    const Document doc = Document::Parse(file, "notas.xml");
    const std::string saved = doc.Serialize();
    EXPECT_EQ(saved, "<document><nota " + c.saved + " otro=\"1\"/></document>");
    EXPECT_EQ(doc.ElementsAlong("/document/nota")[0].Attribute("texto"), c.read);
    EXPECT_EQ(Document::Parse(saved, "notas.xml").ElementsAlong("/document/nota")[0].Attribute("texto"), c.read);
  }
}

// The root's attributes are written apart when a section is added: the same
// rule holds there.
TEST(Quoting, TheRootsOwnValuesTooWhenASectionIsAdded) {
  Document doc = Document::Parse("<document v='a \"b\"'><time-tables/></document>", "x.xml");
  Element root = doc.DocumentElement();
  root.RemoveChild(root.SelectSingleNode("time-tables"));
  SectionWriter section(doc);
  section.Open("time-tables");
  section.Close();
  root.AppendSection(std::move(section));
  EXPECT_EQ(doc.Serialize(), "<document v=\"a &quot;b&quot;\"><time-tables/></document>");
}

TEST(Quoting, AValueXmlCannotHoldIsRefusedNamingItAndNothingChanges) {
  const std::string original = "<document><a/></document>";
  Document doc = Document::Parse(original, "horario.xml");
  Element a = doc.ElementsAlong("/document/a")[0];
  for (const std::string& value : {std::string("L\x01nes"), std::string("x\x1F"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(value);
    try {
      a.SetAttribute("name", value);
      ADD_FAILURE() << "sin error";
    } catch (const DocumentError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("del atributo 'name' de 'a'"), std::string::npos) << message;
      EXPECT_NE(message.find("'horario.xml'"), std::string::npos) << message;
      EXPECT_NE(message.find("carácter de control 0x"), std::string::npos) << message;
    }
    SectionWriter section(doc);
    section.Open("day");
    EXPECT_THROW(section.Attribute("name", value), DocumentError);
  }
  EXPECT_EQ(doc.Serialize(), original);
  // Tab, line feed and carriage return are XML's own: written as references.
  a.SetAttribute("name", "a\tb\nc\rd");
  EXPECT_EQ(doc.Serialize(), "<document><a name=\"a&#9;b&#10;c&#13;d\"/></document>");
}

TEST(Quoting, NamesThatAreNoXmlNamesAreRefused) {
  Document doc = Document::Parse("<document/>", "x.xml");
  for (const char* name : {"1a", "a b", "a<b", "-a", "a\"", "\xC3\x97"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(doc.CreateElement(name), DocumentError);
    EXPECT_THROW(doc.DocumentElement().SetAttribute(name, "v"), DocumentError);
    SectionWriter section(doc);
    EXPECT_THROW(section.Open(name), DocumentError);
    section.Open("ok");
    EXPECT_THROW(section.Attribute(name, "v"), DocumentError);
  }
  EXPECT_EQ(doc.Serialize(), "<document/>");
}

}  // namespace
}  // namespace pontexa::saga
