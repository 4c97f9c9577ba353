#include "transferencia/informe.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "support/temp_folder.h"
#include "transferencia/presentacion.h"
#include "transferencia/titulos_de_avisos.h"

namespace pontexa::transferencia {
namespace {

// A district's worth of both lists, one value not UTF-8 (a Linux file name).
void Oir(Informe& informe) {
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    informe.Avisar({"profesor_descartado", "El profesor 'P" + n + "' \"no\" cuenta",
                    Datos(DatoTexto("profesor", "P" + n), DatoNumero("linea", static_cast<std::size_t>(i)))});
    informe.Avisar({"codigo_cambiado", {}, Datos(DatoTexto("codigo", "C" + n), DatoTexto("nombre", "Mañana " + n))});
  }
  informe.Avisar({"id_no_en_archivo", "en q\xf1o", Datos(DatoTexto("carpeta", "q\xf1o"))});
}

// What a kept copy says of its run's warnings: every kind with its count and
// its first examples, not the tens of thousands themselves; always JSON.
TEST(ResumenJson, EachKindWithItsCountAndFirstExamples) {
  Informe informe({Formato::Texto});
  Oir(informe);
  const std::string texto = ResumenJson(informe);
  ASSERT_TRUE(nlohmann::json::accept(texto)) << texto;
  EXPECT_LT(texto.size(), std::size_t{16} << 10);
  const nlohmann::json resumen = nlohmann::json::parse(texto);
  EXPECT_EQ(resumen["avisos"]["total"], 20001);
  ASSERT_EQ(resumen["avisos"]["tipos"].size(), 2u);
  const nlohmann::json& profesores = resumen["avisos"]["tipos"][0];
  EXPECT_EQ(profesores["tipo"], "profesor_descartado");
  EXPECT_EQ(profesores["total"], 20000);
  ASSERT_EQ(profesores["ejemplos"].size(), 10u);
  EXPECT_EQ(profesores["ejemplos"][3],
            (nlohmann::json{{"tipo", "profesor_descartado"}, {"mensaje", "El profesor 'P3' \"no\" cuenta"},
                            {"profesor", "P3"}, {"linea", 3}}));
  EXPECT_EQ(resumen["avisos"]["tipos"][1]["ejemplos"][0]["carpeta"], "q\xef\xbf\xbdo");
  const nlohmann::json& codigos = resumen["codigos_cambiados"];
  EXPECT_EQ(codigos["total"], 20000);
  EXPECT_EQ(codigos["tipos"][0]["ejemplos"][0], (nlohmann::json{{"codigo", "C0"}, {"nombre", "Mañana 0"}}));
}

// A report kept for text builds only the examples it shows: past them each
// case is only counted, with the same totals as when every case is built.
TEST(ResumenJson, PastTheExamplesACaseIsOnlyCounted) {
  Informe todo({Formato::Texto}), contado({Formato::Texto});
  int construidos = 0;
  for (int i = 0; i < 500; ++i) {
    const auto aviso = [&] {
      ++construidos;
      return Aviso{"profesor_descartado", "P" + std::to_string(i)};
    };
    todo.Avisar(aviso());
    Avisar(contado, "profesor_descartado", aviso);
  }
  EXPECT_EQ(construidos, 500 + 10);
  EXPECT_EQ(ResumenJson(contado), ResumenJson(todo));
  EXPECT_EQ(contado.Avisos().Total(), 500u);
  Informe json({Formato::Json});
  EXPECT_TRUE(json.Entero("profesor_descartado"));
}

// The dry run's JSON lists every case, and stays JSON whatever bytes a
// value holds.
TEST(ListaJson, EveryCaseAndAlwaysJson) {
  Informe informe({Formato::Json});
  Oir(informe);
  std::string json = "[";
  informe.Avisos().EscribirJson([&](std::string_view trozo) { json += trozo; });
  json += ",";
  informe.CodigosCambiados().EscribirJson([&](std::string_view trozo) { json += trozo; });
  json += "]";
  ASSERT_TRUE(nlohmann::json::accept(json));
  const nlohmann::json listas = nlohmann::json::parse(json);
  EXPECT_EQ(listas[0].size(), 20001u);
  EXPECT_EQ(listas[1].size(), 20000u);
  EXPECT_EQ(listas[0][20000]["carpeta"], "q\xef\xbf\xbdo");
}

// Where the grouped warnings are written for people (the dialog, --avisos,
// historial N) the kinds read as Spanish headings under one count, changed
// codes included, as the copy's index counts them.
TEST(AvisosEnTexto, OneCountAndASpanishHeadingPerKind) {
  Informe informe({Formato::Texto});
  Oir(informe);
  std::ostringstream texto;
  EscribirAvisos(informe, texto);
  EXPECT_EQ(texto.str().rfind("Avisos (40001):\n  Códigos cambiados para que no se repitan (20000):\n", 0), 0u)
      << texto.str();
  EXPECT_NE(texto.str().find("\n  " + TituloDelTipo("profesor_descartado") + " (20000):\n"), std::string::npos);
  for (const char* tipo : {"codigo_cambiado", "profesor_descartado", "id_no_en_archivo"}) {
    EXPECT_EQ(texto.str().find(tipo), std::string::npos) << tipo;
  }
  std::ostringstream nada;
  EscribirAvisos(Informe({Formato::Texto}), nada);
  EXPECT_EQ(nada.str(), "");
}

// Every kind the README documents, warning or error, has a heading of its
// own in the one table, and no heading is an identifier.
TEST(TitulosDeAvisos, EveryDocumentedKindHasOne) {
  const std::string readme = test_support::ReadBytes(test_support::SourceDir() / "README.md");
  std::vector<std::string> tipos = {"codigo_cambiado"};
  for (const char* lista : {"Warning kinds:", "Error kinds:"}) {
    const std::size_t inicio = readme.find(lista);
    ASSERT_NE(inicio, std::string::npos) << lista;
    const std::size_t fin = readme.find(".", readme.find("`", inicio));
    for (std::size_t en = readme.find('`', inicio); en < fin; en = readme.find('`', readme.find('`', en + 1) + 1)) {
      const std::size_t cierre = readme.find('`', en + 1);
      tipos.push_back(readme.substr(en + 1, cierre - en - 1));
    }
  }
  EXPECT_GT(tipos.size(), 30u);
  for (const std::string& tipo : tipos) {
    EXPECT_TRUE(TieneTitulo(tipo)) << tipo;
    EXPECT_EQ(TituloDelTipo(tipo).find('_'), std::string::npos) << tipo;
  }
  // A kind the table lacks still reads as words.
  EXPECT_EQ(TituloDelTipo("tipo_nuevo"), "Tipo nuevo");
}

}  // namespace
}  // namespace pontexa::transferencia
