// xmllint, an independent conforming parser, judges what the document layer
// reads and writes: every file saved after an import's edit, whatever quoting,
// escaping and encoding its source used, is well-formed for it; and every file
// the layer refuses as malformed is malformed for it too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "malformed_cases.h"
#include "platform/wide_text.h"
#include "saga/document.h"
#include "saga/section_writer.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "text/cp1252.h"

namespace pontexa::saga {
namespace {

namespace fs = std::filesystem;

class Xmllint : public ::testing::Test {
 protected:
  void SetUp() override {
    xmllint_ = test_support::FindProgram("xmllint");
    if (!xmllint_) GTEST_SKIP() << "xmllint no está instalado (libxml2-utils)";
  }

  // Empty when xmllint takes the file; its complaint otherwise.
  std::string Complaint(const fs::path& file) const {
    const test_support::ProcessResult result = test_support::RunProcess({xmllint_->string(), "--noout", file.string()});
    if (result.timedOut) return "xmllint no terminó a tiempo";
    return result.exitCode == 0 ? std::string() : "xmllint: " + result.err + result.out;
  }

  std::optional<fs::path> xmllint_;
  test_support::TempFolder folder_;
};

// One source, in every quoting and escaping form; only Latin-1 characters,
// so every encoding holds it.
std::string Body(const std::string& declaration) {
  return declaration +
         "<!DOCTYPE document [\n"
         "  <!ENTITY centro \"IES Jos&#233; Mar&#237;a\">\n"
         "  <!-- comentario: <no es marca> & tampoco -->\n"
         "]>\n"
         "<!-- antes de la ra\xC3\xADz -->\n"
         "<?saga-version 4.2?>\n"
         "<document version='2' nota=\"con 'simples' dentro\" otra='con \"dobles\" dentro'>\n"
         "  <subjects>\n"
         "    <subject id=\"1\" name=\"Lengua &amp; Literatura\" hours='4'/>\n"
         "    <subject id='2' name='Caf&#233; &#x20AC; &quot;solo&quot; &apos;doble&apos; \"y\" &centro;' hours=\"2,5\"/>\n"
         "    <subject id=\"3\" name=\"&lt;b&gt; a > b\" extra='&#34;&#39;&#60;&#38;'/>\n"
         "    <subject id=\"4\" name='Educaci\xC3\xB3n F\xC3\xADsica \xC3\xB1' tab=\"a&#9;b&#10;c\"></subject>\n"
         "  </subjects>\n"
         "  <teachers>\n"
         "    <teacher id=\"t1\">Ana &gt; Luis &amp; Co. ]] ></teacher>\n"
         "    <teacher id=\"t2\"><![CDATA[<x> & y ]] >]]></teacher>\n"
         "    <teacher id=\"t3\"><?pi dentro?>Texto</teacher>\n"
         "    <teacher id=\"t4\"><!-- nota -->N\xC3\xBA\xC3\xB1" "ez &centro;</teacher>\n"
         "    <teacher id=\"t5\"></teacher>\n"
         "  </teachers>\n"
         "  <time-tables><time-table id=\"viejo\" name='\"'/></time-tables>\n"
         "</document>\n"
         "<!-- fin -->\n";
}

std::string Utf16(const std::string& utf8, bool littleEndian, bool bom) {
  std::u16string units = platform::Utf16FromUtf8(utf8);
  if (bom) units.insert(units.begin(), u'\uFEFF');
  std::string bytes;
  for (const char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

std::string SingleByte(const std::string& utf8) { return text::Utf8ToAnsi(utf8); }  // Latin-1 text: the same bytes

struct Source {
  std::string what;
  std::string bytes;
};

std::vector<Source> Sources() {
  return {
      {"UTF-8", Body("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")},
      {"UTF-8 without declaration", Body("")},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + Body("<?xml version='1.0' encoding='utf-8' standalone='no'?>\r\n")},
      {"UTF-16LE with BOM", Utf16(Body("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"), true, true)},
      {"UTF-16BE with BOM", Utf16(Body("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"), false, true)},
      {"UTF-16LE without BOM", Utf16(Body("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"), true, false)},
      {"ISO-8859-1", SingleByte(Body("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"))},
      {"windows-1252", SingleByte(Body("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"))},
  };
}

// What the import does to a file: its section replaced by one holding every
// character that needs care, through both ways of writing.
const std::string kHard = "A & B <c> \"d\" 'e' \x80 \x93x\x94 \xF1 ]]> -- ?> tab\there\nline\r";

void EditLikeTheImport(Document& doc) {
  const std::string& hard = kHard;
  Element root = doc.DocumentElement();
  while (Element old = root.SelectSingleNode("time-tables")) root.RemoveChild(old);
  SectionWriter section(doc);
  section.Open("time-tables");
  section.Open("time-table");
  section.Attribute("id", "tt1");
  section.Attribute("name", hard);
  section.Close();
  section.Close();
  root.AppendSection(std::move(section));
  Element note = doc.CreateElement("nota-importada");
  note.SetAttribute("texto", hard);
  root.AppendChild(note);
}

// Every value and text the export reads.
std::vector<std::optional<std::string>> Reads(const Document& doc) {
  std::vector<std::optional<std::string>> reads;
  const Element root = doc.DocumentElement();
  for (const char* name : {"version", "nota", "otra"}) reads.push_back(root.Attribute(name));
  for (const Element& subject : doc.ElementsAlong("/document/subjects/subject"))
    for (const char* name : {"id", "name", "hours", "extra", "tab"}) reads.push_back(subject.Attribute(name));
  for (const Element& teacher : doc.ElementsAlong("/document/teachers/teacher")) reads.push_back(teacher.FirstChildText());
  return reads;
}

TEST_F(Xmllint, EverySavedFileIsWellFormedWhateverQuotingEscapingAndEncodingItHad) {
  for (const Source& source : Sources()) {
    SCOPED_TRACE(source.what);
    const fs::path file = folder_ / "escuela.xml";
    test_support::WriteBytes(file, source.bytes);
    ASSERT_EQ(Complaint(file), "") << "the fixture itself";
    const std::vector<std::optional<std::string>> before = Reads(Document::Load(file, kReadOnly));

    // Saved unchanged, and saved after the import's edit.
    Document::Load(file).SaveTo(folder_ / "igual.xml");
    EXPECT_EQ(Complaint(folder_ / "igual.xml"), "");
    EXPECT_EQ(Reads(Document::Load(folder_ / "igual.xml")), before);

    Document doc = Document::Load(file);
    EditLikeTheImport(doc);
    doc.Save();
    EXPECT_EQ(Complaint(file), "");
    const Document again = Document::Load(file);
    EXPECT_EQ(Reads(again), before);
    // Written as references, tab and line ends come back as themselves.
    EXPECT_EQ(again.ElementsAlong("/document/time-tables/time-table")[0].Attribute("name"), kHard);
    EXPECT_EQ(again.ElementsAlong("/document/nota-importada")[0].Attribute("texto"), kHard);
  }
}

TEST_F(Xmllint, WhatTheLayerRefusesAsMalformedXmllintRefusesToo) {
  for (const test_cases::Malformed& c : test_cases::MalformedFiles()) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder_ / "malo.xml";
    test_support::WriteBytes(file, c.bytes);
    EXPECT_NE(Complaint(file), "");
  }
  // Where libxml2 is more lenient than the grammar, and the one the layer
  // refuses although it is well-formed: xmllint takes them.
  for (const test_cases::Malformed& c : test_cases::StricterThanXmllint()) {
    SCOPED_TRACE(c.what);
    test_support::WriteBytes(folder_ / "estricto.xml", c.bytes);
    EXPECT_EQ(Complaint(folder_ / "estricto.xml"), "");
  }
  const fs::path file = folder_ / "entidad.xml";
  test_support::WriteBytes(file, test_cases::RefusedThoughWellFormed().bytes);
  EXPECT_EQ(Complaint(file), "");
}

}  // namespace
}  // namespace pontexa::saga
