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
#include <vector>

#include "child_process.h"
#include "escenario.h"
#include "interpuesta.h"
#include "support/copias_aparte.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "transferencia/copias.h"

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

// Runs stopped while their copy is made, or just before their journal,
// replaced nothing: they leave no entry that counts, and the copy of the
// school's first export (Mirvane's days and hours) is never pushed out by
// them. A run killed in its switch is finished by the next one, and its
// entry then undone without forcing anything.
TEST_F(Senales, LasCopiasDeLoQueSeInterrumpioSiguenAlDiario) {
  const std::vector<std::string> exportar{CliPath().string(), "exportar", saga_.string(), "--carpeta",
                                          carpeta_.string()};
  const fs::path almacen = AlmacenDeLaPrueba();
  ASSERT_EQ(RunProcess(exportar).exitCode, 0);
  const std::string primera = transferencia::LeerCopias(almacen).at(0).Nombre();
  // The old tables back, and nothing else touched: what a stopped run left
  // is for the next run to find.
  const auto vuelve = [&] {
    for (const auto& [nombre, bytes] : viejas_) WriteBytes(carpeta_ / nombre, bytes);
  };
  const auto detenida = [&](const char* donde, int senal) {
    vuelve();
    ProcessOptions opciones;
    opciones.environment = ConLaBibliotecaInterpuesta(
        {{"PONTEXA_PRUEBA_PAUSA", donde}, {"PONTEXA_PRUEBA_SENAL", std::to_string(senal)}});
    const ProcessResult r = RunProcess(exportar, opciones);
    EXPECT_EQ(r.exitCode, 128 + senal) << r.out << r.err;
    return r;
  };
  // Twenty-one runs stopped as their copy's index is put in place.
  for (int vez = 0; vez < 21; ++vez) {
    detenida("indice.txt", SIGTERM);
    EXPECT_EQ(SeisTablas(Toma(carpeta_)), SeisTablas(viejas_));
  }
  // One killed just before its journal, the commit point.
  detenida("PONTEXA.DIARIO", SIGKILL);
  EXPECT_EQ(SeisTablas(Toma(carpeta_)), SeisTablas(viejas_));
  vuelve();
  ASSERT_EQ(RunProcess(exportar).exitCode, 0);
  std::vector<transferencia::Entrada> entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(entradas[1].Nombre(), primera);
  for (const transferencia::Entrada& entrada : entradas) {
    ASSERT_TRUE(entrada.registro) << entrada.problema;
    EXPECT_EQ(entrada.registro->resultado, "correcto");
  }
  for (const auto& entrada : fs::directory_iterator(almacen)) EXPECT_TRUE(fs::exists(entrada.path() / "indice.txt"));

  // Killed as it renames AULAT.DBF, past its commit point: the undo of it
  // finishes its switch first, and then finds nothing changed since.
  detenida("AULAT.DBF", SIGKILL);
  entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), 3u);
  EXPECT_EQ(entradas[0].registro->resultado, "sin terminar");
  const ProcessResult deshecha = RunProcess({CliPath().string(), "deshacer"});
  EXPECT_EQ(deshecha.exitCode, 0) << deshecha.out << deshecha.err;
  EXPECT_EQ(SeisTablas(Toma(carpeta_)), SeisTablas(viejas_));
  entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), 4u);
  EXPECT_EQ(entradas[1].registro->resultado, "correcto");
}

// An import killed as it renames the SAGA file into place replaced
// nothing: the next save beside that file finds its temporary, and its
// entry goes.
TEST_F(Senales, UnaImportacionMatadaAntesDeGuardarNoDejaCopia) {
  const fs::path sagaDeMirvane = temp_ / "otra" / "centro.xml";
  fs::create_directory(sagaDeMirvane.parent_path());
  WriteBytes(sagaDeMirvane, SagaEscuela(6, 1));
  const std::string antes = ReadBytes(sagaDeMirvane);
  const std::vector<std::string> importar{CliPath().string(), "importar", sagaDeMirvane.string(), "--carpeta",
                                          carpeta_.string()};
  ProcessOptions opciones;
  opciones.environment =
      ConLaBibliotecaInterpuesta({{"PONTEXA_PRUEBA_PAUSA", "centro.xml"}, {"PONTEXA_PRUEBA_SENAL", "9"}});
  const ProcessResult matada = RunProcess(importar, opciones);
  ASSERT_EQ(matada.exitCode, 128 + SIGKILL) << matada.out << matada.err;
  EXPECT_EQ(ReadBytes(sagaDeMirvane), antes);
  const fs::path almacen = AlmacenDeLaPrueba();
  ASSERT_EQ(transferencia::LeerCopias(almacen).size(), 1u);
  EXPECT_EQ(transferencia::LeerCopias(almacen)[0].registro->resultado, "sin terminar");

  const ProcessResult siguiente = RunProcess(importar);
  ASSERT_EQ(siguiente.exitCode, 0) << siguiente.err;
  const std::vector<transferencia::Entrada> entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0].registro->resultado, "correcto");
  EXPECT_EQ(Sobrantes(sagaDeMirvane.parent_path(), {"centro.xml"}), std::set<std::string>{});
}

}  // namespace
}  // namespace pontexa::test_support
