// pontexa-cli killed (SIGKILL) at random moments of an export, 100 times for
// each way of naming the exchange folder and where the kernel copies nothing
// between files (a preloaded library makes copy_file_range fail; copies go
// through the program's buffer). One round in four is killed while it
// renames one of the tables, picked at random, which a random delay would
// seldom hit. In one round in three Mirvane then saves a table in place
// before the next run. The next run's recovery (an import, as after Mirvane)
// must leave one whole set of tables, old or new, SOLUC untouched and
// nothing else, and Mirvane's save kept: it refuses only where finishing the
// switch would lose that save. The copy store must follow: every entry whole
// and of its own files, none left without its index, and the copy of the
// school's first export, with Mirvane's days and hours, never pushed out.
//
// The seed is printed; PONTEXA_SEMILLA=<seed> replays a failure. The child
// shares this process's working folder, from which the relative names lead.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "child_process.h"
#include "escenario.h"
#include "interpuesta.h"
#include "platform/utf8_path.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/table_replacement.h"
#include "transferencia/copias.h"
#include "transferencia/deshacer.h"

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

namespace pontexa::test_support {
namespace {

constexpr int kRondas = 100;
// Far above what a variant takes (a few seconds): a hang fails, never waits for ever.
constexpr auto kLimitePorVariante = std::chrono::minutes(4);

double Segundos(Reloj::duration d) { return std::chrono::duration<double>(d).count(); }

unsigned Semilla() {
  if (const char* dada = std::getenv("PONTEXA_SEMILLA")) return static_cast<unsigned>(std::strtoul(dada, nullptr, 10));
  return std::random_device{}();
}

const char* const kTablas[] = {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "GRUPOST.DBF", "ASIGT.DBF", "DIASHORAST.DBF"};

// Runs `argv` until it renames a file onto `tabla` (the preloaded library
// pauses it there and says so), then kills it: true when it got there.
bool MataAlCambiar(ProcessOptions opciones, const std::vector<std::string>& argv, const char* tabla) {
  opciones.environment = ConLaBibliotecaInterpuesta(opciones.environment);
  opciones.environment.emplace_back("PONTEXA_PRUEBA_PAUSA", tabla);
  opciones.keepInputOpen = true;
  Process cli(argv, opciones);
  // Its end without getting there closes its output: the wait ends too.
  const bool llego = cli.WaitForOutput(kPausa);
  cli.Kill();
  cli.Wait();
  return llego;
}

struct Variante {
  const char* nombre;
  bool relativa;         // the folder given relative to the working folder
  bool separadorAlFinal;  // ... ending in a separator
  bool sinCopiaRapida;
};

void PrintTo(const Variante& variante, std::ostream* salida) { *salida << variante.nombre; }

class BucleDeMuertes : public ::testing::TestWithParam<Variante> {};

TEST_P(BucleDeMuertes, SiempreUnJuegoEnteroTrasRecuperar) {
  const Variante& variante = GetParam();
  TempFolder temp;
  const fs::path carpeta = temp / "QORDA";
  const fs::path saga = temp / "centro.xml";
  const fs::path datos = temp / "datos";
  const fs::path almacen = datos / "pontexa" / "copias";
  fs::create_directory(carpeta);
  Exporta(SagaEscuela(10, 1), carpeta);
  EscribeSolucYDias(carpeta, 50);
  const Instantanea viejas = Toma(carpeta);
  WriteBytes(saga, SagaEscuela(400, 2));

  // The folder named from this process's working folder, which the child
  // shares: as it is, or relative (with "..", as a user may type it), or
  // relative and ending in a separator.
  fs::path nombrada = variante.relativa ? fs::relative(carpeta, fs::current_path()) : carpeta;
  if (variante.separadorAlFinal) nombrada /= "";
  ASSERT_FALSE(nombrada.empty());
  ProcessOptions opciones;
  if (variante.sinCopiaRapida)
    opciones.environment = ConLaBibliotecaInterpuesta({{"PONTEXA_PRUEBA_SIN_COPIA_RAPIDA", "1"}});
  opciones.environment.emplace_back("XDG_DATA_HOME", platform::Utf8(datos));
  const std::vector<std::string> exportar{CliPath().string(), "exportar", saga.string(), "--carpeta",
                                          nombrada.string()};
  const fs::path sagaDeMirvane = temp / "otra" / "centro.xml";
  fs::create_directory(sagaDeMirvane.parent_path());
  const std::vector<std::string> importar{CliPath().string(), "importar", sagaDeMirvane.string(), "--carpeta",
                                          nombrada.string()};

  // The new tables, and how long an export lasts (the quickest of three:
  // the first runs meet cold caches), to spread the kills over it.
  const fs::path referencia = temp / "REFERENCIA";
  fs::create_directory(referencia);
  Reloj::duration duracion = Reloj::duration::max();
  for (int vez = 0; vez < 3; ++vez) {
    const auto comienzo = Reloj::now();
    const ProcessResult deReferencia =
        RunProcess({CliPath().string(), "exportar", saga.string(), "--carpeta", referencia.string()}, opciones);
    duracion = std::min(duracion, Reloj::now() - comienzo);
    ASSERT_EQ(deReferencia.exitCode, 0) << deReferencia.err;
  }
  const Instantanea nuevas = Toma(referencia);
  ASSERT_NE(SeisTablas(nuevas), SeisTablas(viejas));
  std::set<std::string> esperados = NombresSeisTablas();
  esperados.insert("SOLUC.DBF");
  // The school's first export: its copy keeps the days and hours Mirvane had.
  ASSERT_EQ(RunProcess(exportar, opciones).exitCode, 0);
  const std::vector<transferencia::Entrada> primeras = transferencia::LeerCopias(almacen);
  ASSERT_EQ(primeras.size(), 4u);  // the three measured, then this one
  const std::string primera = primeras[0].Nombre();
  fs::remove_all(referencia);

  const unsigned semilla = Semilla();
  std::cout << variante.nombre << ": semilla " << semilla << " (PONTEXA_SEMILLA=" << semilla
            << " la repite); una exportación dura " << Segundos(duracion) << " s\n";
  std::mt19937 azar(semilla);
  const long long total = std::chrono::duration_cast<std::chrono::microseconds>(duracion).count();
  int matadas = 0, terminadas = 0, pendientes = 0, viejasTras = 0, nuevasTras = 0, guardadas = 0, rehusadas = 0;
  const auto inicio = Reloj::now();
  for (int ronda = 0; ronda < kRondas; ++ronda) {
    SCOPED_TRACE(std::string(variante.nombre) + ", semilla " + std::to_string(semilla) + ", ronda " +
                 std::to_string(ronda));
    if (Reloj::now() - inicio > kLimitePorVariante) {
      ADD_FAILURE() << "fuera de tiempo tras " << ronda << " rondas";
      break;
    }
    for (const auto& entrada : fs::directory_iterator(carpeta)) fs::remove_all(entrada.path());
    for (const auto& [nombre, bytes] : viejas) WriteBytes(carpeta / nombre, bytes);
    if (ronda % 4 == 3) {
      // In the middle of the switch, which lasts too little for a delay to
      // hit often: killed while it renames a table picked at random.
      (MataAlCambiar(opciones, exportar, kTablas[std::uniform_int_distribution<std::size_t>(0, 5)(azar)])
           ? matadas
           : terminadas)++;
    } else {
      // Every other kill in the last two fifths of the run, where the tables
      // are switched; the rest anywhere, a little past the end included.
      const long long desde = ronda % 2 ? total * 3 / 5 : 0;
      const auto momento =
          std::chrono::microseconds(std::uniform_int_distribution<long long>(desde, total * 11 / 10)(azar));
      Process cli(exportar, opciones);
      std::this_thread::sleep_for(momento);
      (cli.Running() ? matadas : terminadas)++;
      cli.Kill();
      cli.Wait();
    }
    const tables::PendingReplacement pendiente = tables::InspectInterruptedReplacement(nombrada);
    ASSERT_NE(pendiente.action, tables::PendingReplacement::Action::Refuse) << pendiente.message;
    pendientes += pendiente.action == tables::PendingReplacement::Action::Complete ||
                  pendiente.action == tables::PendingReplacement::Action::Undo;
    // Mirvane saves a table in place before the next run, one round in three.
    std::optional<std::pair<std::string, std::pair<std::size_t, char>>> guardada;
    if (ronda % 3 == 1) {
      const std::string tabla = kTablas[std::uniform_int_distribution<std::size_t>(0, 5)(azar)];
      if (fs::exists(carpeta / tabla)) guardada.emplace(tabla, GuardaEnSuSitio(carpeta / tabla));
      guardadas += guardada.has_value();
    }
    // The next run, as a school makes it after Mirvane: an import, from the
    // same folder named the same way. Its recovery comes first; whatever
    // the import then makes of the tables, it refuses them only to keep
    // what Mirvane saved.
    WriteBytes(sagaDeMirvane, SagaEscuela(10, 1));
    const ProcessResult siguiente = RunProcess(importar, opciones);
    ASSERT_TRUE(siguiente.exitCode == 0 || siguiente.exitCode == 1) << siguiente.err;
    Instantanea ahora = Toma(carpeta);
    if (guardada) {
      ASSERT_EQ(ahora.at(guardada->first)[guardada->second.first], 'Z') << "Mirvane's save lost";
      ahora.at(guardada->first)[guardada->second.first] = guardada->second.second;
    }
    if (siguiente.err.find("PONTEXA.DIARIO") != std::string::npos) {
      ASSERT_TRUE(guardada) << siguiente.err;
      ASSERT_NE(siguiente.err.find(guardada->first.substr(0, guardada->first.size() - 4)), std::string::npos)
          << siguiente.err;
      ++rehusadas;
      // As the message says: the journal goes, and the school exports again.
      fs::remove(carpeta / "PONTEXA.DIARIO");
      continue;
    }
    ASSERT_EQ(tables::InspectInterruptedReplacement(nombrada).action, tables::PendingReplacement::Action::None);
    ASSERT_EQ(DescribeMezcla(ahora, viejas, nuevas), "");
    RevisaElAlmacen(almacen, carpeta);
    (SeisTablas(ahora) == SeisTablas(viejas) ? viejasTras : nuevasTras)++;
    ASSERT_EQ(ahora.at("SOLUC.DBF"), viejas.at("SOLUC.DBF"));
    ASSERT_EQ(Sobrantes(carpeta, esperados), std::set<std::string>{});
  }
  // The next run, uninterrupted and named the same way, gives the new tables
  // and nothing else.
  for (const auto& entrada : fs::directory_iterator(carpeta)) fs::remove_all(entrada.path());
  for (const auto& [nombre, bytes] : viejas) WriteBytes(carpeta / nombre, bytes);
  const ProcessResult ultima = RunProcess(exportar, opciones);
  EXPECT_EQ(ultima.exitCode, 0) << ultima.err;
  EXPECT_EQ(SeisTablas(Toma(carpeta)), SeisTablas(nuevas));
  EXPECT_EQ(Sobrantes(carpeta, esperados), std::set<std::string>{});
  RevisaElAlmacen(almacen, carpeta);
  // The first export's copy is still there, whole: undoing it (by its name,
  // whatever its number now) gives Mirvane's days and hours back.
  const transferencia::PlanDeDeshacer plan =
      transferencia::PlanearDeshacer({.entrada = primera, .copias = almacen});
  EXPECT_EQ(plan.entrada.Nombre(), primera);
  EXPECT_NE(transferencia::LeerCopias(almacen).size(), 0u);

  std::cout << variante.nombre << ": " << kRondas << " rondas en " << Segundos(Reloj::now() - inicio) << " s; "
            << matadas << " matadas, " << terminadas << " terminadas antes; " << pendientes
            << " con el cambio a medias; tras recuperar " << viejasTras << " viejas, " << nuevasTras << " nuevas; "
            << guardadas << " guardadas por Mirvane, " << rehusadas << " rehusadas para no perderlas\n";
  EXPECT_GT(matadas, 0);
}

INSTANTIATE_TEST_SUITE_P(Carpetas, BucleDeMuertes,
                         ::testing::Values(Variante{"Absoluta", false, false, false},
                                           Variante{"Relativa", true, false, false},
                                           Variante{"RelativaConSeparadorAlFinal", true, true, false},
                                           Variante{"SinCopiaRapida", false, false, true}),
                         [](const ::testing::TestParamInfo<Variante>& info) { return info.param.nombre; });

}  // namespace
}  // namespace pontexa::test_support
