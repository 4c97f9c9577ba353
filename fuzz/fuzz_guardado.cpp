// Any bytes as a SAGA file, then a full import (a small exchange folder made
// once, whose ids hold every character the save must escape) and its save.
// Besides "no crash, only pontexa::Error", on every input:
//  - a failed import leaves the file byte for byte as it was;
//  - a finished one leaves a file the strict loader takes again (in both uses),
//    with exactly one time-tables section, the root's last element;
//  - everything else in it means what it meant before: the same nodes, names,
//    attribute values and texts as a parser that expands references reads
//    them (so a value whose quoting the save changed still reads the same).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "intercambio/tablas.h"
#include "platform/error.h"
#include "saga/document.h"
#include "scratch_folder.h"
#include "support/sin_servicio.h"
#include "tables/dbf_writer.h"
#include "tables/table.h"
#include "text/numbers.h"
#include "transferencia/transferencia.h"

using namespace pontexa;

namespace {

// Ids with both quotes, '&', '<', '>' and letters beyond ASCII: the import
// writes them back into the new section.
constexpr std::string_view kSaga =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<document>\n"
    "  <subjects>\n"
    "    <subject id='1001 \"a\" &amp; &lt;b&gt;' name=\"Matem\xC3\xA1ticas\" hours=\"4\"/>\n"
    "    <subject id=\"1002\" name='Lengua \"castellana\"' hours=\"3\"/>\n"
    "  </subjects>\n"
    "  <teachers>\n"
    "    <teacher id=\"P&apos;01\">Luc\xC3\xAD" "a Fern\xC3\xA1ndez</teacher>\n"
    "    <teacher id='P\"02'>Luis Fuentes</teacher>\n"
    "  </teachers>\n"
    "  <locations><location id=\"L&#233;1\">Aula 1</location></locations>\n"
    "  <groups>\n"
    "    <group id=\"G&lt;1&gt;\" regim=\"ORD-M\" name=\"ESO 1A\">Primero A</group>\n"
    "  </groups>\n"
    "</document>\n";

constexpr std::array<tables::FieldDef, 7> kSolucCampos{{
    {"CODGRUPO", tables::FieldType::String, 10},
    {"PROF", tables::FieldType::String, 10},
    {"ASIG", tables::FieldType::String, 10},
    {"DIA", tables::FieldType::Integer, 0},
    {"HORA", tables::FieldType::Float, 0},
    {"SESIONES", tables::FieldType::Float, 0},
    {"AULA", tables::FieldType::String, 10},
}};
const tables::TableLayout kSoluc{"SOLUC", kSolucCampos};

// Every value of a field of an exported table, in record order.
std::vector<std::string> Columna(const std::filesystem::path& carpeta, const char* tabla, const char* campo) {
  tables::Table leida(carpeta, tabla, text::RegionalSettings{','});
  leida.Open();
  std::vector<std::string> valores;
  const tables::Field field = leida.FieldByName(campo);
  for (leida.First(); !leida.Eof(); leida.Next()) valores.push_back(field.AsString());
  return valores;
}

struct Fixture {
  fuzzing::ScratchFolder folder{"guardado"};

  Fixture() {
    const saga::Document document = saga::Document::Parse(std::string(kSaga), folder / "origen.xml", saga::kReadOnly);
    (void)test_support::Exportar(document, folder.Path(), text::RegionalSettings{','});
    const auto grupos = Columna(folder.Path(), "GRUPOST", "ABREV");
    const auto profesores = Columna(folder.Path(), "PROFT", "ABREV");
    const auto asignaturas = Columna(folder.Path(), "ASIGNOMT", "COD");
    const auto aulas = Columna(folder.Path(), "AULAT", "ABREV");

    tables::DbfWriter dias(intercambio::kDiashorast);
    for (const char* hora : {"1", "2"}) {
      dias.Append();
      dias.SetString("DIA", "1");
      dias.SetString("TEXTODIA", "Lunes");
      dias.SetString("HORA", hora);
      dias.SetString("HORADESDE", "8:00");
      dias.SetString("HORAHASTA", "8:55");
      dias.Post();
    }
    fuzzing::Put(folder / "DIASHORAST.DBF", dias.Bytes());

    tables::DbfWriter soluc(kSoluc);
    for (std::size_t i = 0; i < asignaturas.size(); ++i) {
      soluc.Append();
      soluc.SetString("CODGRUPO", grupos.front());
      soluc.SetString("PROF", profesores[i % profesores.size()]);
      soluc.SetString("ASIG", asignaturas[i]);
      soluc.SetInteger("DIA", 1);
      soluc.SetFloat("HORA", static_cast<double>(i + 1));
      soluc.SetFloat("SESIONES", 1);
      soluc.SetString("AULA", aulas.front());
      soluc.Post();
    }
    fuzzing::Put(folder / "SOLUC.DBF", soluc.Bytes());
  }
};

// What a file means, as a parser that expands references reads it: every
// node outside the root's time-tables sections, with its name, value and
// attributes. Text is taken as the characters between two other nodes (taking
// out a section joins the texts on either side of it), and text of white
// space alone does not count; line ends are read as such.
void Describe(pugi::xml_node parent, pugi::xml_node root, int depth, std::string& out) {
  std::string text;
  const auto flush = [&] {
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) out += std::to_string(depth) + ":text[" + text + "]\n";
    text.clear();
  };
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_pcdata) {
      text += node.value();
      continue;
    }
    if (parent == root && node.type() == pugi::node_element && std::string_view(node.name()) == "time-tables") continue;
    flush();
    out += std::to_string(depth) + ":" + std::to_string(node.type()) + "<" + node.name() + ">[" + node.value() + "]";
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      out += std::string(" ") + a.name() + "=" + a.value();
    out += "\n";
    Describe(node, root, depth + 1, out);
  }
  flush();
}

std::string Meaning(const std::string& bytes) {
  pugi::xml_document dom;
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_declaration | pugi::parse_doctype;
  if (!dom.load_buffer(bytes.data(), bytes.size(), options)) return "(no se lee)";
  std::string out;
  Describe(dom, dom.document_element(), 0, out);
  return out;
}

// The root's last element child, as pugixml reads the file.
std::string LastElementOfRoot(const std::string& bytes) {
  pugi::xml_document dom;
  if (!dom.load_buffer(bytes.data(), bytes.size(), pugi::parse_default)) return "(no se lee)";
  for (pugi::xml_node node = dom.document_element().last_child(); node; node = node.previous_sibling())
    if (node.type() == pugi::node_element) return node.name();
  return "";
}

void CheckSaved(const std::string& before, const std::string& after, const fuzzing::ScratchFolder& folder) {
  saga::Encoding encoding = saga::Encoding::Utf8;
  try {
    const saga::Document again = saga::Document::Parse(after, folder / "otra.xml");
    (void)saga::Document::Parse(after, folder / "otra.xml", saga::kReadOnly);
    encoding = again.FileEncoding();
    if (again.DocumentElement().ElementsAlong("time-tables").size() != 1)
      fuzzing::Broken("saved", "not exactly one time-tables section");
  } catch (const pontexa::Error& error) {
    fuzzing::Broken("saved file refused by the loader", error.what());
  }
  // pugixml reads UTF-8, UTF-16 and Latin-1 as the layer does; Windows-1252
  // it would take for UTF-8, so there the meaning is not compared.
  if (encoding == saga::Encoding::Windows1252) return;
  if (LastElementOfRoot(after) != "time-tables") fuzzing::Broken("saved", "time-tables is not the root's last element");
  if (Meaning(before) != Meaning(after)) fuzzing::Broken("saved", "what the file says changed outside time-tables");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  const fuzzing::ScratchFolder& folder = fixture.folder;
  const std::string input(fuzzing::AsText(data, size));
  const std::filesystem::path saga = folder / "saga.xml";
  fuzzing::Put(saga, input);
  bool finished = false;
  try {
    (void)transferencia::Transferir({.direccion = transferencia::Direccion::Importar,
                                     .archivo = saga,
                                     .carpeta = folder.Path(),
                                     .ajustes = text::RegionalSettings{','},
                                     // Each run's copy stays in the scratch folder, not the home.
                                     .copias = folder / "copias"});
    finished = true;
  } catch (const pontexa::Error&) {
  }
  const std::string after = fuzzing::Get(saga);
  if (!finished && after != input) fuzzing::Broken("failed import", "changed the SAGA file");
  if (finished) CheckSaved(input, after, folder);
  return 0;
}
