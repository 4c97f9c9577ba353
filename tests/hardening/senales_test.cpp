// SIGTERM or SIGINT while an export switches the tables. From the journal on
// (the commit point) the outcome is decided: the run finishes the switch and
// says truly what it did; a switch that fails and is undone is told as the
// failure it is. The signal comes while the switch renames PROFT.DBF (a
// preloaded library sends it there, to the whole process, as one from
// outside would come): no guessed delay.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "escenario.h"
#include "interpuesta.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

class Senales : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(carpeta_);
    Exporta(SagaEscuela(6, 1), carpeta_);
    EscribeSolucYDias(carpeta_, 40);
    viejas_ = Toma(carpeta_);
    WriteBytes(saga_, SagaEscuela(8, 2));
    const fs::path referencia = temp_ / "REFERENCIA";
    fs::create_directory(referencia);
    Exporta(SagaEscuela(8, 2), referencia);
    nuevas_ = Toma(referencia);
  }

  TempFolder temp_;
  fs::path carpeta_ = temp_ / "QORDA";
  fs::path saga_ = temp_ / "centro.xml";
  Instantanea viejas_, nuevas_;
};

TEST_F(Senales, UnaSenalDuranteElCambioNoDesmienteLoQueQuedaEnDisco) {
  struct Caso {
    const char* nombre;
    int senal;
    const char* falla;  // a later rename that fails: the switch is undone
    int salida;
    bool nuevas;
    const char* dice;
  };
  const Caso casos[] = {
      {"SIGTERM", SIGTERM, nullptr, 0, true, "Proceso finalizado"},
      {"SIGINT", SIGINT, nullptr, 0, true, "Proceso finalizado"},
      {"SIGTERM y el cambio se deshace", SIGTERM, "AULAT.DBF", 1, false, "quedan las anteriores"},
  };
  std::set<std::string> esperados = NombresSeisTablas();
  esperados.insert("SOLUC.DBF");
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    for (const auto& entrada : fs::directory_iterator(carpeta_)) fs::remove_all(entrada.path());
    for (const auto& [nombre, bytes] : viejas_) WriteBytes(carpeta_ / nombre, bytes);

    ProcessOptions opciones;
    opciones.environment = ConLaBibliotecaInterpuesta(
        {{"PONTEXA_PRUEBA_PAUSA", "PROFT.DBF"}, {"PONTEXA_PRUEBA_SENAL", std::to_string(caso.senal)}});
    if (caso.falla) opciones.environment.emplace_back("PONTEXA_PRUEBA_FALLA", caso.falla);
    const ProcessResult r =
        RunProcess({CliPath().string(), "exportar", saga_.string(), "--carpeta", carpeta_.string()}, opciones);

    const std::string dicho = r.out + r.err;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, caso.salida) << dicho;
    EXPECT_NE(dicho.find(caso.dice), std::string::npos) << dicho;
    const Instantanea ahora = Toma(carpeta_);
    EXPECT_EQ(SeisTablas(ahora), SeisTablas(caso.nuevas ? nuevas_ : viejas_));
    EXPECT_EQ(ahora.at("SOLUC.DBF"), viejas_.at("SOLUC.DBF"));
    EXPECT_EQ(Sobrantes(carpeta_, esperados), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace pontexa::test_support
