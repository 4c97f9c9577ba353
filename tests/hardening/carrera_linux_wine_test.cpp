// The Linux and the Windows build on one exchange folder at once, as Linux
// schools have them: pontexa-cli in a script, Pontexa.exe under Wine inside
// Mirvane. Their locks must see each other: the second one in waits, or
// fails saying the folder is busy; it never deletes the first one's staging
// files as strays, and the folder never ends with a mix of two sets.
//
// Each round starts one build, waits until it holds the folder (its lock
// file, or its first staging file, is there) and only then starts the
// other, so the two always meet; which one goes first alternates.
//
// Needs both builds: it runs when PONTEXA_CLI_WINDOWS names the Windows
// pontexa-cli.exe (PONTEXA_WINE the Wine loader, "wine" when unset; the
// Wine prefix from the environment). scripts/windows.sh's stage "carrera"
// sets them. PONTEXA_RONDAS=n runs n rounds (20 unless given).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "escenario.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/transfer_lock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pontexa::test_support {
namespace {

constexpr std::string_view kOcupada = "Otra transferencia de Pontexa está usando la carpeta";
constexpr std::string_view kEspera = "Esperando a que termine otra transferencia";
constexpr std::string_view kEsperaImportacion = "Esperando a que termine otra importación";

int Rondas() {
  const char* valor = std::getenv("PONTEXA_RONDAS");
  const int pedidas = valor != nullptr ? std::atoi(valor) : 0;
  return pedidas > 0 ? pedidas : 20;
}

enum class Lado { Linux, Wine };

const char* Nombre(Lado lado) { return lado == Lado::Linux ? "Linux" : "Wine"; }

class CarreraLinuxWine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cli = std::getenv("PONTEXA_CLI_WINDOWS");
    if (cli == nullptr || *cli == '\0') GTEST_SKIP() << "sin PONTEXA_CLI_WINDOWS (scripts/windows.sh carrera)";
    cliWindows_ = cli;
    const char* wine = std::getenv("PONTEXA_WINE");
    const std::optional<fs::path> loader = FindProgram(wine != nullptr && *wine != '\0' ? wine : "wine");
    ASSERT_TRUE(loader.has_value()) << "no se encuentra el cargador de Wine";
    wine_ = loader->string();
    ASSERT_TRUE(fs::is_regular_file(cliWindows_)) << cliWindows_;
    fs::create_directory(carpeta_);
  }

  std::vector<std::string> Cli(Lado lado, const std::string& orden, const fs::path& saga, const fs::path& carpeta) {
    std::vector<std::string> argv{orden, saga.string(), "--carpeta", carpeta.string()};
    if (lado == Lado::Linux) {
      argv.insert(argv.begin(), CliPath().string());
    } else {
      argv.insert(argv.begin(), {wine_, cliWindows_.string()});
    }
    return argv;
  }

  struct Ronda {
    ProcessResult primero, segundo;
  };

  // `primero` runs alone until `dentro` says it holds what it locks (or it
  // has ended); then `segundo` starts.
  static Ronda UnoTrasOtro(const std::vector<std::string>& primero, const std::vector<std::string>& segundo,
                           const std::function<bool()>& dentro) {
    ProcessOptions opciones;
    opciones.timeLimit = 120s;
    Process a(primero, opciones);
    while (a.Running() && !dentro()) std::this_thread::sleep_for(1ms);
    Process b(segundo, opciones);
    Ronda ronda;
    ronda.primero = a.Wait();
    ronda.segundo = b.Wait();
    return ronda;
  }

  static std::string Salida(const ProcessResult& r) { return r.out + r.err; }

  // Succeeded, or failed only because the folder or file was busy.
  static void EsperaBienOOcupada(const ProcessResult& r, Lado lado) {
    SCOPED_TRACE(Nombre(lado));
    EXPECT_FALSE(r.timedOut);
    if (r.exitCode != 0) {
      EXPECT_EQ(r.exitCode, 1) << Salida(r);
      EXPECT_NE(Salida(r).find(kOcupada), std::string::npos) << Salida(r);
    }
  }

  TempFolder temp_;
  fs::path carpeta_ = temp_ / "QORDA";
  fs::path cliWindows_;
  std::string wine_;
};

bool HayPreparacionOBloqueo(const fs::path& carpeta) {
  std::error_code error;
  for (const auto& entrada : fs::directory_iterator(carpeta, error)) {
    const std::string nombre = entrada.path().filename().string();
    if (nombre == tables::kTransferLockName || nombre.find(".pontexa-nuevo") != std::string::npos) return true;
  }
  return false;
}

TEST_F(CarreraLinuxWine, DosExportacionesEnUnaCarpeta) {
  std::vector<fs::path> sagas;
  std::vector<Instantanea> conjuntos;
  for (int v : {1, 2}) {
    const fs::path saga = temp_ / ("centro" + std::to_string(v) + ".xml");
    WriteBytes(saga, SagaEscuela(1500, v));
    sagas.push_back(saga);
    const fs::path referencia = temp_ / ("REF" + std::to_string(v));
    fs::create_directory(referencia);
    const RunResult r = RunChild({CliPath().string(), "exportar", saga.string(), "--carpeta", referencia.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    conjuntos.push_back(SeisTablas(Toma(referencia)));
  }
  const int rondas = Rondas();
  int esperas = 0, ocupadas = 0;
  for (int ronda = 0; ronda < rondas; ++ronda) {
    SCOPED_TRACE("ronda " + std::to_string(ronda));
    const Lado primero = ronda % 2 ? Lado::Linux : Lado::Wine;
    const Lado segundo = primero == Lado::Linux ? Lado::Wine : Lado::Linux;
    const Ronda r = UnoTrasOtro(Cli(primero, "exportar", sagas[ronda % 4 / 2], carpeta_),
                                Cli(segundo, "exportar", sagas[1 - ronda % 4 / 2], carpeta_),
                                [&] { return HayPreparacionOBloqueo(carpeta_); });
    EXPECT_TRUE(r.primero.exitCode == 0 || r.segundo.exitCode == 0) << Salida(r.primero) << Salida(r.segundo);
    EsperaBienOOcupada(r.primero, primero);
    EsperaBienOOcupada(r.segundo, segundo);
    const Instantanea seis = SeisTablas(Toma(carpeta_));
    EXPECT_TRUE(seis == conjuntos[0] || seis == conjuntos[1]) << DescribeMezcla(Toma(carpeta_), conjuntos[0], conjuntos[1]);
    EXPECT_EQ(Sobrantes(carpeta_, NombresSeisTablas()), std::set<std::string>{});
    const std::string ambas = Salida(r.primero) + Salida(r.segundo);
    if (ambas.find(kEspera) != std::string::npos) ++esperas;
    if (ambas.find(kOcupada) != std::string::npos) ++ocupadas;
    if (HasFailure()) break;
  }
  std::cout << rondas << " rondas: en " << esperas << " una exportación esperó a la otra, en " << ocupadas
            << " falló por la carpeta ocupada\n";
  EXPECT_GT(esperas, 0);  // they did meet
}

// Two imports into one SAGA file from two folders, one per build: both
// succeed, one after the other, and the file is one import's whole result.
TEST_F(CarreraLinuxWine, DosImportacionesAUnArchivo) {
  const fs::path origen = temp_ / "centro.xml";
  WriteBytes(origen, SagaEscuela(600, 1));
  const fs::path saga = temp_ / "importado.xml";
  std::vector<fs::path> carpetas;
  std::vector<std::string> resultados;
  for (int v : {0, 1}) {
    const fs::path carpeta = temp_ / ("Q" + std::to_string(v));
    fs::create_directory(carpeta);
    Exporta(ReadBytes(origen), carpeta);
    EscribeSolucYDias(carpeta, 20000 + 5000 * v);
    WriteBytes(saga, ReadBytes(origen));
    const RunResult r = RunChild({CliPath().string(), "importar", saga.string(), "--carpeta", carpeta.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    resultados.push_back(ReadBytes(saga));
    carpetas.push_back(carpeta);
  }
  ASSERT_NE(resultados[0], resultados[1]);
  const fs::path bloqueo = temp_ / (".importado.xml" + std::string(tables::kSagaLockMark));
  const std::set<std::string> propios{"QORDA", "Q0", "Q1", "centro.xml", "importado.xml"};
  const int rondas = Rondas();
  int esperas = 0;
  for (int ronda = 0; ronda < rondas; ++ronda) {
    SCOPED_TRACE("ronda " + std::to_string(ronda));
    WriteBytes(saga, ReadBytes(origen));
    const Lado primero = ronda % 2 ? Lado::Linux : Lado::Wine;
    const Lado segundo = primero == Lado::Linux ? Lado::Wine : Lado::Linux;
    const Ronda r = UnoTrasOtro(Cli(primero, "importar", saga, carpetas[ronda % 4 / 2]),
                                Cli(segundo, "importar", saga, carpetas[1 - ronda % 4 / 2]),
                                [&] { return fs::exists(bloqueo); });
    EXPECT_EQ(r.primero.exitCode, 0) << Nombre(primero) << ": " << Salida(r.primero);
    EXPECT_EQ(r.segundo.exitCode, 0) << Nombre(segundo) << ": " << Salida(r.segundo);
    const std::string ahora = ReadBytes(saga);
    EXPECT_TRUE(ahora == resultados[0] || ahora == resultados[1]) << "archivo de SAGA a medias: " << ahora.size();
    EXPECT_EQ(Sobrantes(temp_.Path(), propios), std::set<std::string>{});
    if ((Salida(r.primero) + Salida(r.segundo)).find(kEsperaImportacion) != std::string::npos) ++esperas;
    if (HasFailure()) break;
  }
  std::cout << rondas << " rondas: en " << esperas << " una importación esperó a la otra\n";
  EXPECT_GT(esperas, 0);
}

}  // namespace
}  // namespace pontexa::test_support
