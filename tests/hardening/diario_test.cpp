// What the next transfer does with what an interrupted one left, run as a
// school runs it (pontexa-cli): a journal made by hand never reaches a file
// outside the tables, and a table Mirvane saved after the crash is never
// overwritten.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "child_process.h"
#include "escenario.h"
#include "interpuesta.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/dbf_fixture.h"
#include "tables/transfer_lock.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

// Every entry of a folder with its bytes, hidden ones included.
std::map<std::string, std::string> Todo(const fs::path& carpeta) {
  std::map<std::string, std::string> todo;
  for (const auto& entrada : fs::directory_iterator(carpeta))
    todo[entrada.path().filename().string()] = entrada.is_regular_file() ? ReadBytes(entrada.path()) : "<otro>";
  return todo;
}

class Diario : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(carpeta_);
    fs::create_directory(ajena_);
    WriteBytes(saga_, SagaEscuela(6, 1));
    ASSERT_EQ(Cli("exportar", saga_).exitCode, 0);
    WriteBytes(ajena_ / "a.txt", "keep");
  }

  ProcessResult Cli(const char* orden, const fs::path& saga) {
    return RunProcess({CliPath().string(), orden, saga.string(), "--carpeta", carpeta_.string()});
  }

  TempFolder temp_;
  fs::path carpeta_ = temp_ / "q";
  fs::path ajena_ = temp_ / "victim";
  fs::path saga_ = temp_ / "s.xml";
};

// A journal written by hand (the exchange folder is writable by every user
// of a school computer) in each form that once made the next run delete or
// overwrite a file outside the folder, with exit 0 and no word.
TEST_F(Diario, UnDiarioHechoAManoNoAlcanzaNingunArchivo) {
  const std::string victima = (ajena_ / "a.txt").string();
  WriteBytes(carpeta_ / ".PROFT.DBF.pontexa-nuevo.0123456789abcdef", "nueva");
  const std::string diarios[] = {
      "PONTEXA-DIARIO 2\nSUSTITUIR\nPROFT\t/nope\t/nope2\t" + victima + "\t1\n",
      "PONTEXA-DIARIO 2\nSUSTITUIR\nPROFT\t.PROFT.DBF.pontexa-nuevo.0123456789abcdef\t" + victima + "\t/nope\t1\n",
      "PONTEXA-DIARIO 2\nDESHACER\nPROFT\t/nope\t" + victima + "\t/nope2\t0\n",
      "PONTEXA-DIARIO 3\nDESHACER\nPROFT\t/nope\t" + victima + "\t/nope2\t0\t-\t-\t4\t" + std::string(16, 'a') + "\n",
  };
  for (const std::string& diario : diarios) {
    SCOPED_TRACE(diario);
    WriteBytes(carpeta_ / "PONTEXA.DIARIO", diario);
    const auto antes = Todo(carpeta_);
    for (const char* orden : {"exportar", "importar"}) {
      const ProcessResult r = Cli(orden, saga_);
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find("PONTEXA.DIARIO"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("No se ha cambiado nada"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(ajena_ / "a.txt"), "keep");
    EXPECT_EQ(Todo(carpeta_), antes);
  }
}

// An export killed while it switched the tables, before DIASHORAST; Mirvane
// then saves its filled DIASHORAST. The next transfer must not finish the
// switch over it: it stops, names DIASHORAST, changes nothing.
TEST_F(Diario, LoQueMirvaneGuardoTrasUnaExportacionInterrumpidaNoSePierde) {
  const fs::path nueva = temp_ / "nueva.xml";
  WriteBytes(nueva, SagaEscuela(8, 2));
  {
    // Killed in its rename of DIASHORAST: the tables before it are switched.
    ProcessOptions opciones;
    opciones.environment = ConLaBibliotecaInterpuesta({{"PONTEXA_PRUEBA_PAUSA", "DIASHORAST.DBF"}});
    opciones.keepInputOpen = true;
    Process cli({CliPath().string(), "exportar", nueva.string(), "--carpeta", carpeta_.string()}, opciones);
    ASSERT_TRUE(cli.WaitForOutput(kPausa)) << cli.Output() << cli.Error();
    cli.Kill();
    cli.Wait();
  }
  ASSERT_TRUE(fs::exists(carpeta_ / "PONTEXA.DIARIO"));
  // Nothing runs at SIGKILL: the killed run's empty lock file may be left.
  const fs::path bloqueo = carpeta_ / std::string(tables::kTransferLockName);
  if (fs::exists(bloqueo)) RetiraBloqueoQueQuedo(bloqueo.string());
  EscribeSolucYDias(carpeta_, 40);  // Mirvane: its days and hours, its solution
  const std::string dias = ReadBytes(carpeta_ / "DIASHORAST.DBF");
  const auto antes = Todo(carpeta_);

  for (const char* orden : {"exportar", "importar"}) {
    SCOPED_TRACE(orden);
    const ProcessResult r = Cli(orden, orden == std::string("exportar") ? nueva : saga_);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("la tabla DIASHORAST ha cambiado"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("haga una copia de DIASHORAST.DBF"), std::string::npos) << r.err;
    EXPECT_EQ(Todo(carpeta_), antes);
  }
  EXPECT_EQ(ReadBytes(saga_), SagaEscuela(6, 1));

  // The way out the message gives: a copy kept, the journal removed.
  fs::copy_file(carpeta_ / "DIASHORAST.DBF", temp_ / "copia.dbf");
  fs::remove(carpeta_ / "PONTEXA.DIARIO");
  const ProcessResult otra = Cli("exportar", nueva);
  EXPECT_EQ(otra.exitCode, 0) << otra.err;
  EXPECT_EQ(ReadBytes(temp_ / "copia.dbf"), dias);
}

}  // namespace
}  // namespace pontexa::test_support
