#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "saga/document.h"
#include "text/cp1252.h"

namespace pontexa::saga {
namespace {

Document Parse(const std::string& xml) { return Document::Parse(xml, "prueba.xml"); }

std::vector<std::string> Ids(const std::vector<Element>& elements) {
  std::vector<std::string> ids;
  for (const Element& e : elements) ids.push_back(e.Attribute("id").value_or("<sin id>"));
  return ids;
}

TEST(Selection, AbsolutePathTakesOnlyChildrenOfTheNamedParents) {
  const Document doc = Parse(
      "<document>\n"
      "  <subjects><subject id='1'/><other><subject id='x'/></other><subject id='2'/></subjects>\n"
      "  <subject id='y'/>\n"
      "  <subjects><subject id='3'/></subjects>\n"
      "</document>");
  EXPECT_EQ(Ids(doc.ElementsAlong("/document/subjects/subject")), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(doc.ElementsAlong("/document/teachers/teacher").empty());
  EXPECT_TRUE(doc.ElementsAlong("/other/subjects/subject").empty());
}

TEST(Selection, RelativePathCollectsGrandchildrenThroughEveryMatchingChildInDocumentOrder) {
  const Document doc = Parse(
      "<document><groups>"
      "<group id='g1'>"
      "  <assigned-subjects><assigned-subject id='a'/><assigned-subject id='b'/></assigned-subjects>"
      "  <assigned-teachers><assigned-subject id='not-me'/></assigned-teachers>"
      "  <assigned-subjects><assigned-subject id='c'/></assigned-subjects>"
      "</group>"
      "<group id='g2'><assigned-subjects><assigned-subject id='d'/></assigned-subjects></group>"
      "</groups></document>");
  const std::vector<Element> groups = doc.ElementsAlong("/document/groups/group");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Ids(groups[0].ElementsAlong("assigned-subjects/assigned-subject")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Ids(groups[1].ElementsAlong("assigned-subjects/assigned-subject")), (std::vector<std::string>{"d"}));
  EXPECT_TRUE(groups[1].ElementsAlong("assigned-teachers/assigned-teacher").empty());
}

TEST(Selection, DepthOfNestingDoesNotMatterAndRootNameIsExact) {
  const Document doc = Parse("<Document><subjects><subject id='1'/></subjects></Document>");
  EXPECT_TRUE(doc.ElementsAlong("/document/subjects/subject").empty());
  EXPECT_EQ(doc.ElementsAlong("/Document/subjects/subject").size(), 1u);
}

TEST(Selection, PathsThatAreNotPlainChildStepsAreRefused) {
  const Document doc = Parse("<document/>");
  for (const char* path : {"", "/", "//document", "/document/", "a//b"})
    EXPECT_THROW(doc.ElementsAlong(path), DocumentError) << path;
}

TEST(Selection, SingleNodeIsTheFirstChildElementWithThatName) {
  const Document doc = Parse(
      "<document><a><time-tables id='deep'/></a><time-tables id='1'/><time-tables id='2'/></document>");
  const Element found = doc.DocumentElement().SelectSingleNode("time-tables");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.Attribute("id"), "1");
  EXPECT_FALSE(doc.DocumentElement().SelectSingleNode("inputs"));
}

// A processing instruction may bear an element's name; a name longer than
// the lookups take at once goes the long way. Every way of walking gives the
// same elements, in document order, in both uses of a document.
TEST(Selection, EveryWalkSkipsWhatIsNoElementAndAgrees) {
  const std::string longName(60, 'n');
  const std::string file = "<document><?g x?><g i='1'><s i='a'/><?s?><s i='b'/></g>text<!--g--><g i='2'/>"
                           "<other/><g i='3'><s i='c'/></g><" + longName + " i='L1'/><x/><" + longName +
                           " i='L2'/></document>";
  for (const LoadOptions& options : {LoadOptions{}, kReadOnly}) {
    const Document doc = Document::Parse(file, "prueba.xml", options);
    const Element root = doc.DocumentElement();
    const auto ids = [](const std::vector<Element>& elements) {
      std::string out;
      for (const Element& e : elements) out += *e.Attribute("i") + " ";
      return out;
    };
    EXPECT_EQ(ids(doc.ElementsAlong("/document/g")), "1 2 3 ");
    EXPECT_EQ(ids(root.ElementsAlong("g/s")), "a b c ");
    EXPECT_EQ(ids(root.ElementsAlong(longName)), "L1 L2 ");
    std::vector<Element> walked;
    for (Element g = root.SelectSingleNode("g"); g; g = g.NextSibling("g")) walked.push_back(g);
    EXPECT_EQ(ids(walked), "1 2 3 ");
    walked.clear();
    for (Element l = root.SelectSingleNode(longName); l; l = l.NextSibling(longName)) walked.push_back(l);
    EXPECT_EQ(ids(walked), "L1 L2 ");
    EXPECT_FALSE(root.SelectSingleNode("missing"));
    EXPECT_FALSE(root.SelectSingleNode("other").NextSibling("other"));
  }
}

TEST(Attributes, CountIncludesEveryAttributeWhateverItsName) {
  const Document doc = Parse(
      "<document><subjects>"
      "<subject id='1' name='Lengua'/>"
      "<subject hours='3' id='2' name='Historia'/>"
      "<subject id='3' name='Música' extra=''/>"
      "</subjects></document>");
  const auto subjects = doc.ElementsAlong("/document/subjects/subject");
  ASSERT_EQ(subjects.size(), 3u);
  EXPECT_EQ(subjects[0].AttributeCount(), 2u);
  EXPECT_EQ(subjects[1].AttributeCount(), 3u);
  EXPECT_EQ(subjects[1].Attribute("hours"), "3");
  EXPECT_EQ(subjects[2].AttributeCount(), 3u);
  EXPECT_EQ(subjects[2].Attribute("extra"), "");
  EXPECT_EQ(subjects[2].Attribute("hours"), std::nullopt);
  EXPECT_EQ(subjects[2].Attribute("ID"), std::nullopt);  // names keep their case
}

TEST(Attributes, ValuesAreExpandedAndNormalisedAsAnXmlParserDoes) {
  const Document doc = Parse(
      "<document a='x &amp; y &lt;z&gt; &quot;q&quot; &apos;' b='caf&#233; &#x20AC;' "
      "c='line\r\nbreak\ttab' d='&#65;&#x42;&#x10000;' e='Ñandú €'/>");
  const Element root = doc.DocumentElement();
  EXPECT_EQ(root.Attribute("a"), "x & y <z> \"q\" '");
  EXPECT_EQ(root.Attribute("b"), "caf\xE9 \x80");
  EXPECT_EQ(root.Attribute("c"), "line break tab");
  EXPECT_EQ(root.Attribute("d"), "AB?");
  EXPECT_EQ(root.Attribute("e"), "\xD1" "and\xFA \x80");
}

// Every character from U+0080 to U+00FF (and past it) reads as the
// Windows-1252 conversion gives it, in values and in texts, with and without
// something around it that needs the general way.
TEST(Texts, EveryLatinCharacterReadsAsTheConversionGivesIt) {
  for (char32_t c = 0x80; c <= 0x110; ++c) {
    std::string utf8;
    platform::AppendUtf8(utf8, c);
    for (const std::string& around : {std::string("a"), std::string("&amp;")}) {
      const std::string stored = "x" + utf8 + around + utf8;
      const Document doc = Parse("<document v=\"" + stored + "\">" + stored + "</document>");
      const std::string expected = text::Utf8ToAnsi("x" + utf8 + (around == "a" ? "a" : "&") + utf8);
      EXPECT_EQ(doc.DocumentElement().Attribute("v"), expected) << static_cast<std::uint32_t>(c);
      EXPECT_EQ(doc.DocumentElement().FirstChildText(), expected) << static_cast<std::uint32_t>(c);
    }
  }
}

TEST(Texts, FirstChildTextTakesTheFirstNodeThatIsNotBlank) {
  struct Case {
    const char* teacher;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"<teacher id='t'>Pérez Gómez, Ana</teacher>", "P\xE9rez G\xF3mez, Ana"},
      {"<teacher id='t'>\n    <name>Ana</name>\n    <surname>Pérez</surname>\n  </teacher>", "Ana"},
      {"<teacher id='t'><name>Ana <b>María</b></name>tail</teacher>", "Ana Mar\xED" "a"},
      {"<teacher id='t'>  \r\n\t <![CDATA[ <raw> &amp; ]]></teacher>", " <raw> &amp; "},
      {"<teacher id='t'>R&amp;D <x/>after</teacher>", "R&D"},
      // the file's layout around a text is not part of it; inner breaks are
      {"<teacher id='t'>\n    Primero de ESO A\n    <x/></teacher>", "Primero de ESO A"},
      {"<teacher id='t'>Ana\n  Mar\xC3\xAD" "a\t</teacher>", "Ana\n  Mar\xED" "a"},
      {"<teacher id='t'><!--note--><name>Ana</name></teacher>", "note"},
      {"<teacher id='t'/>", std::nullopt},
      {"<teacher id='t'>   \n   </teacher>", std::nullopt},
      {"<teacher id='t'></teacher>", std::nullopt},
  };
  for (const Case& c : cases) {
    const Document doc = Parse(std::string("<document><teachers>") + c.teacher + "</teachers></document>");
    const auto teachers = doc.ElementsAlong("/document/teachers/teacher");
    ASSERT_EQ(teachers.size(), 1u);
    EXPECT_EQ(teachers[0].FirstChildText(), c.expected) << c.teacher;
  }
}

TEST(Texts, TextJoinsAllDescendantTextInDocumentOrder) {
  const Document doc = Parse("<document>\n  <a>one<b>two<c>three</c></b>\n  <d>four</d>five</a>\n</document>");
  EXPECT_EQ(doc.DocumentElement().SelectSingleNode("a").Text(), "onetwothreefourfive");
}

TEST(Texts, LineEndsInsideTextBecomeNewlines) {
  const Document doc = Parse("<document><a>x\r\ny\rz</a></document>");
  EXPECT_EQ(doc.DocumentElement().SelectSingleNode("a").FirstChildText(), "x\ny\nz");
}

TEST(Positions, LineAndColumnOfTheStartTagCountCharacters) {
  const Document doc = Parse("<document>\r\n  <a/>\n\t\xC3\xB1\xC3\xB1<b\nid='1'/></document>");
  const Element root = doc.DocumentElement();
  EXPECT_EQ(root.Line(), 1u);
  EXPECT_EQ(root.Column(), 1u);
  EXPECT_EQ(root.SelectSingleNode("a").Line(), 2u);
  EXPECT_EQ(root.SelectSingleNode("a").Column(), 3u);
  // the tab and two two-byte letters count one column each
  EXPECT_EQ(root.SelectSingleNode("b").Line(), 3u);
  EXPECT_EQ(root.SelectSingleNode("b").Column(), 4u);
}

// The parser writes its string end over the byte that ends a name, a line
// end too; positions after it are still told as in the file, in both uses.
TEST(Positions, LineEndsRightAfterNamesStillCount) {
  const std::string file = "<document\n><a\n/><b\nid\n='1'\n/>\n<c/></document>";
  for (const LoadOptions& options : {LoadOptions{}, kReadOnly}) {
    const Document doc = Document::Parse(file, "prueba.xml", options);
    const Element root = doc.DocumentElement();
    EXPECT_EQ(root.SelectSingleNode("a").Line(), 2u);
    EXPECT_EQ(root.SelectSingleNode("b").Line(), 3u);
    EXPECT_EQ(root.SelectSingleNode("c").Line(), 7u);
    EXPECT_EQ(root.SelectSingleNode("c").Column(), 1u);
  }
}

// Thousands of elements over many blocks of the line table, their tags cut
// by line ends after names here and there: each is told on the line where
// its '<' stands in the file.
TEST(Positions, EveryElementOfALongFileIsOnItsLine) {
  std::string file = "<document>\n";
  std::vector<std::size_t> expected;
  std::size_t line = 2;
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(line);
    switch (i % 4) {
      case 0: file += "<e id='" + std::to_string(i) + "'/>\n"; line += 1; break;
      case 1: file += "<e\nid='" + std::to_string(i) + "'\n/>"; line += 2; break;
      case 2: file += "<e id='" + std::to_string(i) + "'\n\n\n></e\n>\r\n"; line += 5; break;
      default: file += "<e id='" + std::to_string(i) + "'>" + std::string(static_cast<std::size_t>(i % 97), 'x') + "</e>"; break;
    }
  }
  file += "</document>";
  for (const LoadOptions& options : {LoadOptions{}, kReadOnly}) {
    const Document doc = Document::Parse(file, "prueba.xml", options);
    std::size_t i = 0;
    for (Element e = doc.DocumentElement().SelectSingleNode("e"); e; e = e.NextSibling("e"), ++i) {
      ASSERT_LT(i, expected.size());
      EXPECT_EQ(e.Line(), expected[i]) << "element " << i;
    }
    EXPECT_EQ(i, expected.size());
  }
}

TEST(Positions, ElementsMadeAfterLoadingHaveNone) {
  Document doc = Parse("<document/>");
  const Element made = doc.CreateElement("time-tables");
  EXPECT_EQ(made.Line(), 0u);
  EXPECT_EQ(made.Column(), 0u);
}

TEST(Elements, SurviveAMoveOfTheirDocument) {
  Document doc = Parse("<document><a id='1'/></document>");
  const Element a = doc.DocumentElement().SelectSingleNode("a");
  Document moved = std::move(doc);
  EXPECT_EQ(a.Attribute("id"), "1");
  EXPECT_EQ(moved.DocumentElement().Name(), "document");
}

TEST(Elements, AnEmptyElementAnswersWithNothing) {
  const Element none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.ElementsAlong("a/b").empty());
  EXPECT_FALSE(none.SelectSingleNode("a"));
  EXPECT_EQ(none.AttributeCount(), 0u);
  EXPECT_EQ(none.Attribute("id"), std::nullopt);
  EXPECT_EQ(none.FirstChildText(), std::nullopt);
  EXPECT_EQ(none.Text(), "");
  Element writable;
  EXPECT_THROW(writable.SetAttribute("id", "1"), DocumentError);
}

}  // namespace
}  // namespace pontexa::saga
