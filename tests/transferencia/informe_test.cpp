#include "transferencia/informe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/faults.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

using test_support::TempFolder;

// A district's worth of both lists: megabytes of JSON, many pieces.
void Oir(Informe& informe) {
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    informe.Avisar({"profesor_descartado", "El profesor 'P" + n + "' \"no\" cuenta",
                    Datos(DatoTexto("profesor", "P" + n), DatoNumero("linea", static_cast<std::size_t>(i)))});
    informe.Avisar({"codigo_cambiado", {}, Datos(DatoTexto("codigo", "C" + n), DatoTexto("nombre", "Mañana " + n))});
  }
}

std::string Json(const Informe& informe) {
  std::ostringstream json;
  informe.Avisos().EscribirJson(json);
  json << '|';
  informe.CodigosCambiados().EscribirJson(json);
  json << '|';
  informe.Errores().EscribirJson(json);
  return json.str();
}

// Set aside in a scratch file or kept in memory, the report is the same,
// byte for byte, and the folder it was set aside in keeps nothing of it;
// where the scratch file cannot be written, it stays in memory whole.
TEST(InformeApartado, EsElMismoQueEnMemoriaYNoDejaNada) {
  Informe enMemoria({Formato::Texto, Formato::Json});
  Oir(enMemoria);
  const std::string esperado = Json(enMemoria);
  ASSERT_GT(esperado.size(), std::size_t{2} << 20);

  enum class Caso { Apartado, CarpetaQueNoExiste, DiscoLleno };
  for (const Caso caso : {Caso::Apartado, Caso::CarpetaQueNoExiste, Caso::DiscoLleno}) {
    SCOPED_TRACE(static_cast<int>(caso));
    TempFolder carpeta;
    std::string json;
    {
      Informe informe({Formato::Texto, Formato::Json});
      informe.ApartarEn(caso == Caso::CarpetaQueNoExiste ? carpeta / "no-existe" : carpeta.Path());
      {
        platform::faults::Scoped lleno([&](platform::faults::Operation operacion, const std::string&) {
          return caso == Caso::DiscoLleno && operacion == platform::faults::Operation::Write;
        });
        Oir(informe);
      }
      json = Json(informe);
      EXPECT_EQ(informe.Avisos().Total(), enMemoria.Avisos().Total());
    }
    EXPECT_EQ(json, esperado);
    EXPECT_TRUE(fs::is_empty(carpeta.Path()));
  }
}

}  // namespace
}  // namespace pontexa::transferencia
