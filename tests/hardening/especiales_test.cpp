// What is not a plain table or SAGA file where one is expected (a FIFO, a
// folder, a symbolic link, an immutable file, a memo field), and a transfer
// ended by Ctrl+C or SIGTERM. Each fails fast with a message naming the
// file, or is handled where the file really is; nothing is left behind.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "escenario.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/dbf_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pontexa::test_support {
namespace {

std::vector<std::string> Cli(const std::string& orden, const fs::path& saga, const fs::path& carpeta) {
  return {CliPath().string(), orden, saga.string(), "--carpeta", carpeta.string()};
}

// Runs to the end, or fails the test when it has not ended within `limite`.
RunResult RunAcotado(const std::vector<std::string>& argv, std::chrono::milliseconds limite = 10s) {
  TempFolder scratch;
  const fs::path salida = scratch / "salida.txt";
  RunResult resultado;
  {
    ChildProcess hijo(argv, {}, salida);
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!hijo.Finished() && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(10ms);
    if (!hijo.Finished()) {
      ADD_FAILURE() << "no terminó en " << limite.count() << " ms";
      hijo.Kill();
    }
    resultado.exitCode = hijo.Wait();
  }
  resultado.output = ReadBytes(salida);
  return resultado;
}

std::set<std::string> MasSoluc() {
  std::set<std::string> nombres = NombresSeisTablas();
  nombres.insert("SOLUC.DBF");
  return nombres;
}

class Especiales : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(carpeta_);
    WriteBytes(saga_, SagaEscuela(6, 1));
    ASSERT_EQ(RunChild(Cli("exportar", saga_, carpeta_)).exitCode, 0);
    EscribeSolucYDias(carpeta_, 40);
    viejas_ = Toma(carpeta_);
    WriteBytes(nuevo_, SagaEscuela(8, 2));
  }

  TempFolder temp_;
  fs::path carpeta_ = temp_ / "QORDA";
  fs::path saga_ = temp_ / "centro.xml";
  fs::path nuevo_ = temp_ / "nuevo.xml";
  Instantanea viejas_;
};

TEST_F(Especiales, SolucQueNoEsUnArchivoFallaEnSeguidaNombrandola) {
  struct Caso {
    const char* que;
    void (*crea)(const fs::path&);
    const char* mensaje;
  };
  const Caso casos[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "no es un archivo normal"},
      {"carpeta", [](const fs::path& p) { fs::create_directory(p); }, "es una carpeta"},
  };
  const std::string xml = ReadBytes(saga_);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove_all(carpeta_ / "SOLUC.DBF");
    c.crea(carpeta_ / "SOLUC.DBF");
    const RunResult r = RunAcotado(Cli("importar", saga_, carpeta_));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("SOLUC"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.mensaje), std::string::npos) << r.output;
    EXPECT_EQ(ReadBytes(saga_), xml);
  }
}

TEST_F(Especiales, ArchivoDeSagaQueEsUnaFifoFallaEnSeguida) {
  const fs::path fifo = temp_ / "tuberia.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const char* orden : {"exportar", "importar"}) {
    SCOPED_TRACE(orden);
    const RunResult r = RunAcotado(Cli(orden, fifo, carpeta_));
    EXPECT_EQ(r.exitCode, 1);
    // As for a folder, and as the dialog says it: no regular file there.
    EXPECT_EQ(r.output, "No existe archivo\n");
  }
  EXPECT_EQ(Toma(carpeta_), viejas_);
}

// AULA typed memo without its memo file: the rooms cannot be read, which is
// an error naming table and field, not rooms dropped in silence.
TEST_F(Especiales, CampoQueSeLeeDeTipoMemoEsUnError) {
  DbfFixture soluc;
  soluc.flavour = DbfFlavour::DBase3;
  soluc.version = 0x83;
  soluc.fields = {{"CODGRUPO", 'C', 10}, {"PROF", 'C', 10}, {"ASIG", 'C', 10}, {"DIA", 'N', 2},
                  {"HORA", 'N', 5, 2}, {"SESIONES", 'N', 5, 2}, {"AULA", 'M', 10}};
  soluc.rows = {{"x", "y", "z", "1", "1", "1.00", "1"}};
  soluc.WriteTo(carpeta_ / "SOLUC.DBF");
  const std::string xml = ReadBytes(saga_);
  const RunResult r = RunAcotado(Cli("importar", saga_, carpeta_));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("El campo AULA de la tabla SOLUC es de tipo M"), std::string::npos) << r.output;
  EXPECT_EQ(ReadBytes(saga_), xml);
}

TEST_F(Especiales, ArchivoDeSagaEnlazadoSeActualizaDondeEsta) {
  const fs::path real = temp_ / "datos" / "centro-real.xml";
  fs::create_directory(real.parent_path());
  const fs::path enlace = temp_ / "enlace.xml";
  WriteBytes(real, ReadBytes(saga_));
  fs::create_symlink("datos/centro-real.xml", enlace);
  // What an import of the same file, unlinked, makes.
  ASSERT_EQ(RunChild(Cli("importar", saga_, carpeta_)).exitCode, 0);
  const std::string esperado = ReadBytes(saga_);

  const RunResult r = RunAcotado(Cli("importar", enlace, carpeta_));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(ReadBytes(real), esperado);
  EXPECT_EQ(Sobrantes(real.parent_path(), {"centro-real.xml"}), std::set<std::string>{});
}

TEST_F(Especiales, TablaEnlazadaSeSustituyeDondeEsta) {
  const fs::path otra = temp_ / "otra";
  fs::create_directory(otra);
  fs::rename(carpeta_ / "PROFT.DBF", otra / "profesores.dbf");
  fs::create_symlink(otra / "profesores.dbf", carpeta_ / "PROFT.DBF");
  const RunResult r = RunAcotado(Cli("exportar", nuevo_, carpeta_));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(carpeta_ / "PROFT.DBF"));
  EXPECT_NE(ReadBytes(otra / "profesores.dbf"), viejas_.at("PROFT.DBF"));
  const Instantanea ahora = Toma(carpeta_);  // through the link
  EXPECT_NE(ahora.at("ASIGNOMT.DBF"), viejas_.at("ASIGNOMT.DBF"));
  EXPECT_EQ(Sobrantes(otra, {"profesores.dbf"}), std::set<std::string>{});
  EXPECT_EQ(Sobrantes(carpeta_, MasSoluc()), std::set<std::string>{});
}

// chattr on `file`; false where it cannot run (not installed, no privilege,
// a file system without attributes).
bool Chattr(const std::string& change, const fs::path& file) {
  const std::optional<fs::path> chattr = FindProgram("chattr");
  return chattr && RunProcess({chattr->string(), change, file.string()}).exitCode == 0;
}

// Each cause that would stop the switch half-way is found first: the export
// fails naming the table, and the old set stays whole, while the cause lasts.
TEST_F(Especiales, DestinoQueNoSePuedeSustituirDejaLasViejasEnteras) {
  const fs::path dias = carpeta_ / "DIASHORAST.DBF";
  struct Caso {
    const char* que;
    std::function<bool()> crea;  // false: cannot be staged here
    std::function<void()> deshace;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"carpeta", [&] { fs::remove(dias); fs::create_directory(dias); return true; },
       [&] { fs::remove(dias); WriteBytes(dias, viejas_.at("DIASHORAST.DBF")); }, "es una carpeta"},
      {"inmutable", [&] { return Chattr("+i", dias); }, [&] { Chattr("-i", dias); }, "inmutable"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    if (!c.crea()) {
      std::cout << "[ OMITIDO  ] " << c.que << ": chattr +i no es posible aquí (sin privilegios o sistema de archivos sin atributos)\n";
      continue;
    }
    for (int vez = 0; vez < 2; ++vez) {  // the next run fails the same clean way
      const RunResult r = RunAcotado(Cli("exportar", nuevo_, carpeta_));
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.output.find("DIASHORAST"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(c.mensaje), std::string::npos) << r.output;
      const Instantanea ahora = Toma(carpeta_);
      for (const std::string nombre : {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "GRUPOST.DBF", "ASIGT.DBF"})
        EXPECT_EQ(ahora.at(nombre), viejas_.at(nombre)) << nombre;
      std::set<std::string> esperados = MasSoluc();
      EXPECT_EQ(Sobrantes(carpeta_, esperados), std::set<std::string>{});
    }
    c.deshace();
    EXPECT_EQ(Toma(carpeta_), viejas_);
  }
}

// Ctrl+C or SIGTERM while an export writes its tables: this run's staging
// files go, the old tables stay, and the status is the signal's.
TEST_F(Especiales, SenalAMitadDeLaExportacionNoDejaArchivosDePreparacion) {
  const fs::path grande = temp_ / "grande.xml";
  WriteBytes(grande, SagaEscuela(4000, 3));
  const auto preparando = [&] {
    std::error_code error;
    for (const auto& e : fs::directory_iterator(carpeta_, error))
      if (e.path().filename().string().find(".pontexa-nuevo.") != std::string::npos) return true;
    return false;
  };
  for (const int senal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(senal);
    bool senalada = false;
    for (int intento = 0; intento < 3 && !senalada; ++intento) {
      for (const auto& [nombre, bytes] : viejas_) WriteBytes(carpeta_ / nombre, bytes);
      ChildProcess cli(Cli("exportar", grande, carpeta_));
      for (int i = 0; i < 2000 && !preparando() && !cli.Finished(); ++i) std::this_thread::sleep_for(1ms);
      if (cli.Finished()) continue;
      cli.Signal(senal);
      senalada = true;
      EXPECT_EQ(cli.Wait(), 128 + senal);
      // The switch, once begun, is let finish: old or new, never a mix.
      const Instantanea ahora = Toma(carpeta_);
      const bool viejas = SeisTablas(ahora) == SeisTablas(viejas_);
      if (!viejas) {
        EXPECT_NE(ahora.at("ASIGNOMT.DBF"), viejas_.at("ASIGNOMT.DBF"));
        EXPECT_NE(ahora.at("ASIGT.DBF"), viejas_.at("ASIGT.DBF"));
      }
      EXPECT_EQ(ahora.at("SOLUC.DBF"), viejas_.at("SOLUC.DBF"));
      EXPECT_EQ(Sobrantes(carpeta_, MasSoluc()), std::set<std::string>{});
    }
    EXPECT_TRUE(senalada) << "la exportación terminó siempre antes de la señal";
  }
}

}  // namespace
}  // namespace pontexa::test_support
