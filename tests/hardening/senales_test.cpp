// SIGTERM or SIGINT while an export switches the tables. From the journal on
// (the commit point) the outcome is decided: the run finishes the switch and
// says truly what it did; a switch that fails and is undone is told as the
// failure it is. The child pauses inside its rename of PROFT.DBF (a preloaded
// library tells the test and waits for its word), so the signal lands
// exactly there: no guessed delay.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "escenario.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

// A pipe whose ends close on exec unless the child is told to keep one.
struct Tubo {
  Tubo() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    lee = ends[0];
    escribe = ends[1];
  }
  ~Tubo() {
    if (lee >= 0) ::close(lee);
    if (escribe >= 0) ::close(escribe);
  }
  void Cierra(int& extremo) {
    ::close(extremo);
    extremo = -1;
  }
  int lee = -1, escribe = -1;
};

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

    Tubo aviso, sigue;
    ChildSetup preparacion;
    preparacion.environment = {"LD_PRELOAD=" + PreloadedLibrary(), "PONTEXA_PRUEBA_PAUSA=PROFT.DBF",
                               "PONTEXA_PRUEBA_AVISO=" + std::to_string(aviso.escribe),
                               "PONTEXA_PRUEBA_SIGUE=" + std::to_string(sigue.lee)};
    if (caso.falla) preparacion.environment.push_back(std::string("PONTEXA_PRUEBA_FALLA=") + caso.falla);
    preparacion.inherited = {aviso.escribe, sigue.lee};
    const fs::path salida = temp_ / "salida.txt";
    ChildProcess cli(preparacion, {CliPath().string(), "exportar", saga_.string(), "--carpeta", carpeta_.string()},
                     salida);
    aviso.Cierra(aviso.escribe);
    sigue.Cierra(sigue.lee);

    // In the middle of the switch, or the test's time is up.
    pollfd espera{aviso.lee, POLLIN, 0};
    ASSERT_EQ(::poll(&espera, 1, 60000), 1) << "el hijo no llegó al cambio de PROFT";
    char byte = 0;
    ASSERT_EQ(::read(aviso.lee, &byte, 1), 1) << "el hijo terminó antes del cambio: " << ReadBytes(salida);
    cli.Signal(caso.senal);
    ASSERT_EQ(::write(sigue.escribe, "y", 1), 1);
    const int estado = cli.Wait();

    const std::string dicho = ReadBytes(salida);
    EXPECT_EQ(estado, caso.salida) << dicho;
    EXPECT_NE(dicho.find(caso.dice), std::string::npos) << dicho;
    const Instantanea ahora = Toma(carpeta_);
    EXPECT_EQ(SeisTablas(ahora), SeisTablas(caso.nuevas ? nuevas_ : viejas_));
    EXPECT_EQ(ahora.at("SOLUC.DBF"), viejas_.at("SOLUC.DBF"));
    EXPECT_EQ(Sobrantes(carpeta_, esperados), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace pontexa::test_support
