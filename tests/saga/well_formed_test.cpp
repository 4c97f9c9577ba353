// Only well-formed XML is loaded, in either use (edited and saved by the
// import, only read by the export, or with the import's section left unbuilt),
// and every refusal names the problem and where it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "malformed_cases.h"
#include "saga/document.h"

namespace pontexa::saga {
namespace {

using test_cases::Malformed;

std::string ErrorOf(const std::string& bytes, const LoadOptions& options) {
  try {
    Document::Parse(bytes, "malo.xml", options);
  } catch (const DocumentError& error) {
    return error.what();
  }
  return "(sin error)";
}

void ExpectRefused(const Malformed& c, const LoadOptions& options) {
  const std::string message = ErrorOf(c.bytes, options);
  EXPECT_EQ(message.rfind("El archivo 'malo.xml' ", 0), 0u) << message;
  EXPECT_NE(message.find(c.message), std::string::npos) << message;
  if (!c.position.empty()) {
    EXPECT_NE(message.find("está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido en la " +
                           c.position + ": "),
              std::string::npos)
        << message;
  }
}

constexpr LoadOptions kWithoutSection{.readOnly = false, .withoutRootChildren = "time-tables"};

TEST(WellFormed, EveryMalformedFileIsRefusedWhereverItIsLoaded) {
  std::vector<Malformed> cases = test_cases::MalformedFiles();
  for (Malformed& c : test_cases::StricterThanXmllint()) cases.push_back(std::move(c));
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c, {});
    ExpectRefused(c, kReadOnly);
    ExpectRefused(c, kWithoutSection);
  }
}

// The import does not build the section it replaces, but it scans it: what
// that holds is judged as strictly, with the same words and position.
TEST(WellFormed, TheSectionTheImportReplacesIsJudgedToo) {
  for (Malformed c : test_cases::MalformedFiles()) {
    if (!c.alsoInTheSection) continue;
    SCOPED_TRACE(c.what);
    const std::size_t line = c.bytes.find("<subjects>\n  ") + 13;
    const std::string fourth = c.bytes.substr(line, c.bytes.find("\n  </subjects>") - line);
    c.bytes = test_cases::WithLine(fourth, "time-tables");
    ExpectRefused(c, kWithoutSection);
    ExpectRefused(c, {.readOnly = true, .withoutRootChildren = "time-tables"});
  }
}

TEST(WellFormed, AnEntityStandingForMarkupIsRefusedAndSaysSo) {
  const Malformed c = test_cases::RefusedThoughWellFormed();
  ExpectRefused(c, {});
  ExpectRefused(c, kReadOnly);
}

// What the checks must not refuse: every form of declaration, names beyond
// ASCII, references to every kind of character XML allows, entities declared
// in the file, and the file comes back byte for byte.
TEST(WellFormed, WellFormedFilesLoadAndSaveUnchanged) {
  const std::string files[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<document/>\n",
      "<?xml version='1.1'?><document/>",
      "<!DOCTYPE document [\n"
      "  <!ELEMENT document (subjects|teachers)*>\n"
      "  <!ELEMENT subjects (#PCDATA|subject)*>\n"
      "  <!ELEMENT subject EMPTY>\n"
      "  <!ELEMENT teachers ((teacher, note?)+ | empty)>\n"
      "  <!ENTITY e \"texto &amp; m&#xE1;s\">\n"
      "  <!ATTLIST subject id ID #REQUIRED kind (a|b|c-1) \"a\" name CDATA #IMPLIED fixed CDATA #FIXED \"x &e; &#60;\">\n"
      "  <!ENTITY ext SYSTEM \"otro.xml\">\n"
      "  <!ENTITY % p \"<!ENTITY f 'de una entidad de par&#225;metro'>\">\n"
      "  %p;\n"
      "  <!NOTATION n PUBLIC \"-//Escuela//Notas 1.0//ES\">\n"
      "  <?proceso datos ] > ?>\n"
      "  <!-- un comentario con ] y > -->\n"
      "]>\n"
      "<document><subjects><subject id=\"s1\" name=\"&e; &f;\"/>&e;&ext;</subjects></document>\n",
      "<!DOCTYPE document SYSTEM \"saga.dtd\"><document>&declarada-fuera;</document>",
      "<?xml-stylesheet href=\"a.xsl\"?>\n<documento_\xC3\xB1 \xC3\xA1=\"1\" a\xC2\xB7" "b=\"2\" x.y-z:w=\"3\"/>",
      "<document a=\"&#9;&#10;&#13;&#x20;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;\">\xC2\x85\xE2\x80\xA8\xF0\x9F\x98\x80"
      "\xEF\xBF\xBD&#133;&#x7F;</document>",
      "<document><a>]] &gt; ]]&gt; ></a><![CDATA[ ]] > <&> ]]><!----><!-- - --><?p?><?p ?></document>\n<!-- fin -->\n",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_NO_THROW((void)Document::Parse(file, "bueno.xml", kReadOnly));
    try {
      EXPECT_EQ(Document::Parse(file, "bueno.xml").Serialize(), file);
    } catch (const DocumentError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

}  // namespace
}  // namespace pontexa::saga
