// The final message's copy part: where the copy of what a transfer replaced
// is kept and the two ways back, told from what the transfer's result says
// (through the form, as the dialog shows it) and from a copy's own record.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/detalles.h"
#include "app/formulario.h"
#include "guion_logica.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using pontexa::platform::Utf8;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;
namespace pt = pontexa::transferencia;

namespace {

bool Contiene(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// The copy a result tells of: each file it replaced, kept under its own name.
pt::CopiaGuardada Guardada(const fs::path& carpeta, std::size_t numero, const std::vector<fs::path>& sustituidos) {
  pt::CopiaGuardada copia{carpeta, numero, {}, {}};
  for (const fs::path& sustituido : sustituidos) {
    pt::ArchivoCopiado archivo;
    archivo.ruta = sustituido;
    archivo.existia = archivo.queda = true;
    archivo.copia = "antes/" + Utf8(sustituido.filename());
    copia.archivos.push_back(archivo);
  }
  return copia;
}

class CopiaEnElFinal : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(saga_, "<document/>"); }

  // The details of one finished transfer through the form.
  std::string Detalles(bool importar) {
    Formulario form(vista_, Entorno{{}, transferencias_, carpeta_ / "Mirvane.ini", carpeta_.Path()});
    form.FormCreate();
    form.FormShow();
    vista_.respuestas.push_back(saga_);
    importar ? form.BImportarClick() : form.BExportarClick();
    EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
    return vista_.detalles.empty() ? std::string() : vista_.detalles.back();
  }

  TempFolder carpeta_;
  fs::path saga_ = carpeta_ / "centro.xml";
  fs::path qorda_ = carpeta_ / "QORDA";
  fs::path copias_ = carpeta_ / "copias" / "2026-12-13_134501_exportar";
  prueba::VistaGuionada vista_;
  prueba::TransferenciasGuionadas transferencias_;
};

TEST_F(CopiaEnElFinal, ExportTellsWhereTheOldTablesAreAndHowToPutThemBack) {
  transferencias_.resultado.carpeta = qorda_;
  transferencias_.resultado.tablas = {{"ASIGNOMT", 3}, {"PROFT", 1}};
  transferencias_.resultado.sustituidos = {qorda_ / "ASIGNOMT.DBF", qorda_ / "DIASHORAST.DBF"};
  transferencias_.resultado.copia = Guardada(copias_, 1, transferencias_.resultado.sustituidos);
  const std::string detalles = Detalles(false);

  EXPECT_TRUE(Contiene(detalles, "Tablas escritas:\n  ASIGNOMT: 3 registros\n  PROFT: 1 registro\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "Sin avisos.\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "Copia de lo sustituido: '" + Utf8(copias_) + "'\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "«pontexa-cli deshacer» (la transferencia 1 de «pontexa-cli historial»)"))
      << detalles;
  EXPECT_TRUE(Contiene(detalles, "a mano, con Mirvane cerrado: copie de esa carpeta\n")) << detalles;
  // The tables all go back into one folder: one line names them.
  EXPECT_TRUE(Contiene(detalles, "      de su carpeta «antes»: ASIGNOMT.DBF y DIASHORAST.DBF a '" + Utf8(qorda_) + "'\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "«Recuperar los datos anteriores»")) << detalles;
}

TEST_F(CopiaEnElFinal, ImportTellsWhereTheOldSagaFileIs) {
  transferencias_.resultado.carpeta = qorda_;
  transferencias_.resultado.sustituidos = {saga_};
  transferencias_.resultado.copia = Guardada(copias_, 2, {saga_});
  transferencias_.avisos.push_back({"asignatura_desconocida", "La asignatura 'X' no existe"});
  const std::string detalles = Detalles(true);

  EXPECT_TRUE(Contiene(detalles, "Escrito en el archivo de SAGA:\n  time-tables: ")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "Avisos (1):\n  Asignaturas de un grupo que no están entre las asignaturas del "
                                 "archivo (1):\n    - La asignatura 'X' no existe\n"))
      << detalles;
  EXPECT_TRUE(Contiene(detalles, "      " + Utf8(fs::path("antes") / "centro.xml") + " a '" + Utf8(saga_) + "'\n"))
      << detalles;
  EXPECT_FALSE(Contiene(detalles, "Mirvane cerrado")) << detalles;
  // Its number in the history is what deshacer takes.
  EXPECT_TRUE(Contiene(detalles, "«pontexa-cli deshacer 2» (la transferencia 2 de «pontexa-cli historial»)"))
      << detalles;
}

TEST_F(CopiaEnElFinal, WithoutACopyNoWayBackIsPromised) {
  transferencias_.resultado.sustituidos = {saga_};
  const std::string detalles = Detalles(true);
  EXPECT_FALSE(detalles.empty());
  EXPECT_FALSE(Contiene(detalles, "Copia de lo sustituido")) << detalles;
  EXPECT_FALSE(Contiene(detalles, "deshacer")) << detalles;
}

// A copy's record may say more than the result: its number in the history,
// files kept elsewhere, and tables that were not there before.
TEST(DetallesDelFinal, ACopysRecordNamesItsNumberItsFilesAndWhatToRemove) {
  pt::Resultado resultado;
  resultado.archivo = "/centro/centro.xml";
  resultado.carpeta = "/QORDA";
  const CopiaDeLoSustituido copia{"/copias/c7", 3, {{"/copias/c7/tablas/PROFT.DBF", "/QORDA/PROFT.DBF"},
                                                      {"/otra/ASIGT.DBF", "/QORDA/ASIGT.DBF"}}, {"/QORDA/AULAT.DBF"}};
  const std::string detalles = DetallesDelFinal(resultado, pt::Informe{pt::Formato::Texto}, copia, "«Datos anteriores»");
  const fs::path guardado = fs::path("tablas") / "PROFT.DBF";
  EXPECT_TRUE(Contiene(detalles, "«pontexa-cli deshacer 3» (la transferencia 3 de «pontexa-cli historial»)"))
      << detalles;
  EXPECT_TRUE(Contiene(detalles, "      " + Utf8(guardado) + " a '" + Utf8(fs::path("/QORDA/PROFT.DBF")) + "'\n"))
      << detalles;
  EXPECT_TRUE(Contiene(detalles, "      '" + Utf8(fs::path("/otra/ASIGT.DBF")) + "' a ")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "    y borre '" + Utf8(fs::path("/QORDA/AULAT.DBF")) + "', que no existía antes\n"))
      << detalles;
}

}  // namespace
