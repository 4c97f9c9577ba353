// What the next transfer does with what an interrupted one left, run as a
// school runs it (pontexa-cli): a journal made by hand never reaches a file
// outside the tables, and a table Mirvane saved after the crash is never
// overwritten.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "child_process.h"
#include "escenario.h"
#include "support/temp_folder.h"
#include "tables/dbf_fixture.h"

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

  RunResult Cli(const char* orden, const fs::path& saga) {
    return RunChild({CliPath().string(), orden, saga.string(), "--carpeta", carpeta_.string()});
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
      const RunResult r = Cli(orden, saga_);
      EXPECT_EQ(r.exitCode, 1) << r.output;
      EXPECT_NE(r.output.find("PONTEXA.DIARIO"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("No se ha cambiado nada"), std::string::npos) << r.output;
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
    int aviso[2], sigue[2];
    ASSERT_EQ(::pipe2(aviso, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(sigue, O_CLOEXEC), 0);
    ChildSetup preparacion;
    preparacion.environment = {"LD_PRELOAD=" + PreloadedLibrary(), "PONTEXA_PRUEBA_PAUSA=DIASHORAST.DBF",
                               "PONTEXA_PRUEBA_AVISO=" + std::to_string(aviso[1]),
                               "PONTEXA_PRUEBA_SIGUE=" + std::to_string(sigue[0])};
    preparacion.inherited = {aviso[1], sigue[0]};
    ChildProcess cli(preparacion, {CliPath().string(), "exportar", nueva.string(), "--carpeta", carpeta_.string()});
    ::close(aviso[1]);
    ::close(sigue[0]);
    pollfd espera{aviso[0], POLLIN, 0};
    const bool llego = ::poll(&espera, 1, 60000) == 1;
    char byte = 0;
    const bool leido = llego && ::read(aviso[0], &byte, 1) == 1;
    cli.Kill();
    ::close(aviso[0]);
    ::close(sigue[1]);
    ASSERT_TRUE(leido) << "el hijo no llegó al cambio de DIASHORAST";
  }
  ASSERT_TRUE(fs::exists(carpeta_ / "PONTEXA.DIARIO"));
  EscribeSolucYDias(carpeta_, 40);  // Mirvane: its days and hours, its solution
  const std::string dias = ReadBytes(carpeta_ / "DIASHORAST.DBF");
  const auto antes = Todo(carpeta_);

  for (const char* orden : {"exportar", "importar"}) {
    SCOPED_TRACE(orden);
    const RunResult r = Cli(orden, orden == std::string("exportar") ? nueva : saga_);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("la tabla DIASHORAST ha cambiado"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("haga una copia de DIASHORAST.DBF"), std::string::npos) << r.output;
    EXPECT_EQ(Todo(carpeta_), antes);
  }
  EXPECT_EQ(ReadBytes(saga_), SagaEscuela(6, 1));

  // The way out the message gives: a copy kept, the journal removed.
  fs::copy_file(carpeta_ / "DIASHORAST.DBF", temp_ / "copia.dbf");
  fs::remove(carpeta_ / "PONTEXA.DIARIO");
  const RunResult otra = Cli("exportar", nueva);
  EXPECT_EQ(otra.exitCode, 0) << otra.output;
  EXPECT_EQ(ReadBytes(temp_ / "copia.dbf"), dias);
}

}  // namespace
}  // namespace pontexa::test_support
