// pontexa-cli killed at random moments of an export and of an import
// (SIGKILL on POSIX, TerminateProcess on Windows: nothing of the program
// runs after either), on a school large enough that the run lasts a while.
// After each kill (and, in one export round in three, Mirvane saving a
// table in place), the next run's recovery must find the tables all old or
// all new and the SAGA file old or complete, byte for byte, Mirvane's save
// kept, and the copy store whole, each kept file of its own; and the next
// run leaves nothing else in the folders.
//
// The moments come from events the run leaves in its folders (its first
// staging file, its journal, the temporary of the save), each followed by a
// random delay, so that most kills land where the files change; a share of
// them land anywhere, start-up included. What is checked holds wherever a
// kill lands, so the spread only decides how much is covered, never whether
// the test passes. PONTEXA_MATADAS=n asks for n kills per direction (30
// unless given) for longer runs by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "child_process.h"
#include "escenario.h"
#include "platform/locks.h"
#include "support/temp_folder.h"
#include "platform/utf8_path.h"
#include "support/copias_aparte.h"
#include "tables/table_replacement.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"
#include "transferencia/detail/almacen.h"

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace pontexa::test_support {
namespace {

int MatadasPedidas() {
  const char* valor = std::getenv("PONTEXA_MATADAS");
  const int pedidas = valor != nullptr ? std::atoi(valor) : 0;
  return pedidas > 0 ? pedidas : 30;
}

double Segundos(Reloj::duration d) { return std::chrono::duration<double>(d).count(); }

bool HayArchivo(const fs::path& carpeta, const std::function<bool(const std::string&)>& cumple) {
  std::error_code error;
  for (const auto& entrada : fs::directory_iterator(carpeta, error)) {
    if (cumple(entrada.path().filename().string())) return true;
  }
  return false;
}

// Waits until `ocurrido` holds (true) or the child has ended (false).
bool EsperaA(ChildProcess& cli, const std::function<bool()>& ocurrido) {
  while (!cli.Finished()) {
    if (ocurrido()) return true;
    std::this_thread::sleep_for(200us);
  }
  return false;
}

// One uninterrupted run from the state the kills start from: how long it
// lasts in all, and from its event to its end.
struct Duracion {
  Reloj::duration total{}, trasElSuceso{};
};

// The shorter of two runs, each after `prepara`: a first run on a cold
// cache lasts longer than the rest, and delays drawn from it would land
// past the end.
Duracion Mide(const std::vector<std::string>& argv, const std::function<void()>& prepara,
              const std::function<bool()>& suceso) {
  Duracion menor{Reloj::duration::max(), Reloj::duration::max()};
  for (int vez = 0; vez < 2; ++vez) {
    prepara();
    const auto inicio = Reloj::now();
    ChildProcess cli(argv);
    const bool visto = EsperaA(cli, suceso);
    const auto enSuceso = Reloj::now();
    EXPECT_EQ(cli.Wait(), 0);
    const auto fin = Reloj::now();
    menor.total = std::min(menor.total, fin - inicio);
    menor.trasElSuceso = std::min(menor.trasElSuceso, visto ? fin - enSuceso : fin - inicio);
  }
  return menor;
}

Reloj::duration AlAzar(std::mt19937& azar, Reloj::duration hasta) {
  const long long us = std::chrono::duration_cast<std::chrono::microseconds>(hasta).count();
  return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, us)(azar));
}

// Where a kill lands: counted to say what the run covered.
struct Recuento {
  int matadas = 0, terminadas = 0, intentos = 0;
  int enElCambio = 0;  // killed with its journal in the folder
  int viejos = 0, nuevos = 0;
  int bloqueos = 0;  // lock files the kills left
};

// Kills a child at one moment of its run, chosen by `intento`: after its
// first staging file or temporary, after its journal appeared (export), or
// anywhere from its start. Says whether it was still running.
bool MataEnUnMomento(ChildProcess& cli, std::mt19937& azar, int intento, const Duracion& duracion,
                     const std::function<bool()>& suceso, const std::function<bool()>& cambio) {
  switch (intento % 4) {
    case 0:  // a little past the end included
      std::this_thread::sleep_for(AlAzar(azar, duracion.total * 11 / 10));
      break;
    case 1:
      if (cambio && EsperaA(cli, cambio)) {
        // Within the switch: a few renames, so a short spread.
        std::this_thread::sleep_for(AlAzar(azar, std::chrono::milliseconds(2)));
        break;
      }
      [[fallthrough]];
    default:
      if (EsperaA(cli, suceso)) std::this_thread::sleep_for(AlAzar(azar, duracion.trasElSuceso));
      break;
  }
  const bool matada = !cli.Finished();
  cli.Kill();
  return matada;
}

// The lock file a killed transfer left, if any: empty, and unlocked, until
// the next transfer takes it and removes it. POSIX leaves it at every kill
// while it is held; Windows removes it with the process once it is held,
// and leaves it only when the kill lands between its creation and the lock.
std::set<std::string> QuedaBloqueo(const fs::path& bloqueo, int& quedan) {
#ifdef _WIN32
  // The system removes it as it closes the dead process's handles, which
  // may come a moment after the process is reported ended: a second at most.
  for (int vez = 0; vez < 100 && fs::exists(bloqueo); ++vez) std::this_thread::sleep_for(10ms);
#endif
  if (!fs::exists(bloqueo)) return {};
  ++quedan;
  EXPECT_EQ(fs::file_size(bloqueo), 0u);
  EXPECT_TRUE(platform::FileLock::TryExclusive(bloqueo).has_value());
  return {bloqueo.filename().string()};
}

void Restaura(const fs::path& carpeta, const Instantanea& contenido) {
  for (const auto& entrada : fs::directory_iterator(carpeta)) fs::remove_all(entrada.path());
  for (const auto& [nombre, bytes] : contenido) WriteBytes(carpeta / nombre, bytes);
}

// The store as the next run tells it of the switch its recovery ends.
struct AvisaAlAlmacen : tables::SwitchKeeper {
  fs::path almacen;
  explicit AvisaAlAlmacen(fs::path a) : almacen(std::move(a)) {}
  void Keep(std::string_view, const std::vector<tables::TableSwitch>&) override {}
  void Finished(std::string_view token, bool replaced) noexcept override {
    transferencia::almacen::TerminarSustitucion(almacen, token, replaced);
  }
};

// A school's exchange folder as Mirvane leaves it: the tables of an
// earlier export, DIASHORAST filled and SOLUC solved.
Instantanea CarpetaDeMirvane(const fs::path& carpeta) {
  fs::create_directory(carpeta);
  Exporta(SagaEscuela(10, 1), carpeta);
  EscribeSolucYDias(carpeta, 50);
  return Toma(carpeta);
}

TEST(Interrupciones, ExportacionMatadaEnCualquierMomento) {
  TempFolder temp;
  const fs::path carpeta = temp / "QORDA";
  const fs::path saga = temp / "centro.xml";
  const Instantanea viejas = CarpetaDeMirvane(carpeta);

  const std::string xml = SagaEscuela(3000, 2);
  WriteBytes(saga, xml);
  const std::vector<std::string> exportar{CliPath().string(), "exportar", saga.string(), "--carpeta", carpeta.string()};
  const auto preparando = [&] {
    return HayArchivo(carpeta, [](const std::string& n) { return n.find(".pontexa-nuevo") != std::string::npos; });
  };
  const fs::path diario = carpeta / "PONTEXA.DIARIO";
  const auto cambiando = [&] { return fs::exists(diario); };
  const Duracion duracion = Mide(exportar, [&] { Restaura(carpeta, viejas); }, preparando);
  const Instantanea nuevas = Toma(carpeta);
  ASSERT_NE(SeisTablas(nuevas), SeisTablas(viejas));
  std::set<std::string> esperados = NombresSeisTablas();
  esperados.insert("SOLUC.DBF");
  const fs::path bloqueo = carpeta / std::string(tables::kTransferLockName);

  const int pedidas = MatadasPedidas();
  const fs::path almacen = AlmacenDeLaPrueba();
  AvisaAlAlmacen alAlmacen(almacen);
  std::mt19937 azar(7);
  Recuento r;
  int guardadas = 0, rehusadas = 0;
  const auto inicio = Reloj::now();
  for (; r.matadas < pedidas && r.intentos < 4 * pedidas; ++r.intentos) {
    SCOPED_TRACE("intento " + std::to_string(r.intentos));
    Restaura(carpeta, viejas);
    fs::remove_all(almacen);  // each round's store of its own: checked whole below
    {
      ChildProcess cli(exportar);
      (MataEnUnMomento(cli, azar, r.intentos, duracion, preparando, cambiando) ? r.matadas : r.terminadas)++;
    }
    if (fs::exists(diario)) ++r.enElCambio;
    const std::set<std::string> bloqueoQueQueda = QuedaBloqueo(bloqueo, r.bloqueos);
    // Mirvane saves a table in place before the next run, one round in three.
    std::optional<std::pair<std::string, std::pair<std::size_t, char>>> guardada;
    if (r.intentos % 3 == 1) {
      const std::string tabla = r.intentos % 2 ? "DIASHORAST.DBF" : "PROFT.DBF";
      if (fs::exists(carpeta / tabla)) guardada.emplace(tabla, GuardaEnSuSitio(carpeta / tabla));
      guardadas += guardada.has_value();
    }
    // What the next run finds once it has recovered, telling the store; it
    // refuses only where finishing the switch would lose Mirvane's save.
    try {
      tables::RecoverInterruptedReplacement(carpeta, &alAlmacen);
    } catch (const pontexa::Error& rehusada) {
      ASSERT_TRUE(guardada) << rehusada.what();
      ++rehusadas;
      fs::remove(diario);
      continue;
    }
    transferencia::MantenerCopias(almacen);
    Instantanea ahora = Toma(carpeta);
    if (guardada) {
      ASSERT_EQ(ahora.at(guardada->first)[guardada->second.first], 'Z') << "Mirvane's save lost";
      ahora.at(guardada->first)[guardada->second.first] = guardada->second.second;
    }
    RevisaElAlmacen(almacen, carpeta);
    EXPECT_EQ(DescribeMezcla(ahora, viejas, nuevas), "");
    (SeisTablas(ahora) == SeisTablas(viejas) ? r.viejos : r.nuevos)++;
    EXPECT_EQ(ahora.at("SOLUC.DBF"), viejas.at("SOLUC.DBF"));
    EXPECT_EQ(Sobrantes(carpeta, esperados), bloqueoQueQueda);
    EXPECT_EQ(ReadBytes(saga), xml);
    if (HasFailure()) break;  // one broken state tells it all
  }
  const auto tiempo = Reloj::now() - inicio;
  // The next run, uninterrupted, gives the new tables and nothing else.
  const RunResult siguiente = RunChild(exportar);
  EXPECT_EQ(siguiente.exitCode, 0) << siguiente.output;
  EXPECT_EQ(SeisTablas(Toma(carpeta)), SeisTablas(nuevas));
  EXPECT_EQ(Sobrantes(carpeta, esperados), std::set<std::string>{});

  std::cout << "exportación de " << Segundos(duracion.total) << " s (" << Segundos(duracion.trasElSuceso)
            << " s desde la primera tabla nueva): " << r.matadas << " matadas (" << r.enElCambio
            << " con el diario presente), " << r.terminadas << " terminadas antes; tras recuperar " << r.viejos
            << " viejas, " << r.nuevos << " nuevas; " << guardadas << " tablas guardadas por Mirvane, " << rehusadas
            << " rehusadas para no perderlas; " << r.bloqueos << " archivos de bloqueo quedaron; "
            << Segundos(tiempo) << " s\n";
  EXPECT_GE(r.matadas, pedidas);
}

TEST(Interrupciones, ImportacionMatadaEnCualquierMomento) {
  TempFolder temp;
  const fs::path carpeta = temp / "QORDA";
  const fs::path carpetaSaga = temp / "saga";
  const fs::path saga = carpetaSaga / "centro.xml";
  fs::create_directory(carpeta);
  fs::create_directory(carpetaSaga);
  const std::string vieja = SagaEscuela(1200, 1);
  Exporta(vieja, carpeta);
  EscribeSolucYDias(carpeta, 30000);
  const Instantanea tablas = Toma(carpeta);

  const std::vector<std::string> importar{CliPath().string(), "importar", saga.string(), "--carpeta", carpeta.string()};
  const auto guardando = [&] {
    return HayArchivo(carpetaSaga, [](const std::string& n) {
      return n.find(".pontexa.") != std::string::npos && n.ends_with(".tmp");
    });
  };
  const Duracion duracion = Mide(importar, [&] { WriteBytes(saga, vieja); }, guardando);
  const std::string nueva = ReadBytes(saga);
  ASSERT_NE(nueva, vieja);
  const fs::path bloqueoCarpeta = carpeta / std::string(tables::kTransferLockName);
  const fs::path bloqueoSaga = carpetaSaga / (".centro.xml" + std::string(tables::kSagaLockMark));

  const int pedidas = MatadasPedidas();
  std::mt19937 azar(11);
  Recuento r;
  const auto inicio = Reloj::now();
  for (; r.matadas < pedidas && r.intentos < 4 * pedidas; ++r.intentos) {
    SCOPED_TRACE("intento " + std::to_string(r.intentos));
    WriteBytes(saga, vieja);
    {
      ChildProcess cli(importar);
      (MataEnUnMomento(cli, azar, r.intentos, duracion, guardando, {}) ? r.matadas : r.terminadas)++;
    }
    const std::string ahora = ReadBytes(saga);
    EXPECT_TRUE(ahora == vieja || ahora == nueva) << "archivo de SAGA a medias: " << ahora.size() << " bytes";
    (ahora == vieja ? r.viejos : r.nuevos)++;
    Instantanea ahoraTablas = Toma(carpeta);
    for (const std::string& queda : QuedaBloqueo(bloqueoCarpeta, r.bloqueos)) ahoraTablas.erase(queda);
    EXPECT_EQ(ahoraTablas, tablas);
    (void)QuedaBloqueo(bloqueoSaga, r.bloqueos);

    // The next run finishes the job and leaves nothing beside the file: no
    // temporary of the killed save, no lock file.
    const RunResult siguiente = RunChild(importar);
    EXPECT_EQ(siguiente.exitCode, 0) << siguiente.output;
    EXPECT_EQ(ReadBytes(saga), nueva);
    EXPECT_EQ(Sobrantes(carpetaSaga, {"centro.xml"}), std::set<std::string>{});
    EXPECT_EQ(Toma(carpeta), tablas);
    if (HasFailure()) break;
  }
  const auto tiempo = Reloj::now() - inicio;
  std::cout << "importación de " << Segundos(duracion.total) << " s (" << Segundos(duracion.trasElSuceso)
            << " s desde el temporal): " << r.matadas << " matadas, " << r.terminadas
            << " terminadas antes; el archivo quedó " << r.viejos << " veces viejo, " << r.nuevos << " nuevo; "
            << r.bloqueos << " archivos de bloqueo quedaron; " << Segundos(tiempo) << " s\n";
  EXPECT_GE(r.matadas, pedidas);
}

// The number `historial` gives now to the entry named `nombre`.
std::size_t NumeroDe(const std::string& nombre) {
  const std::vector<transferencia::Entrada> entradas = transferencia::LeerCopias(AlmacenDeLaPrueba());
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    if (entradas[i].Nombre() == nombre) return i + 1;
  }
  ADD_FAILURE() << "la copia " << nombre << " ya no está";
  return 0;
}

// `deshacer` of an export killed at any moment, Mirvane saving a table in
// place before the next run in one round in three; the next run is the
// school trying the undo again. The tables end all as the export left them
// or all as they were before it, Mirvane's save is never lost, and the
// store stays whole: the export's copy never goes, and the undo's own copy
// is complete when its switch was done and gone when it was not.
TEST(Interrupciones, DeshacerMatadoEnCualquierMomento) {
  TempFolder temp;
  const fs::path carpeta = temp / "QORDA";
  const fs::path saga = temp / "centro.xml";
  const Instantanea viejas = CarpetaDeMirvane(carpeta);
  WriteBytes(saga, SagaEscuela(2000, 2));
  const RunResult exportada = RunChild({CliPath().string(), "exportar", saga.string(), "--carpeta", carpeta.string()});
  ASSERT_EQ(exportada.exitCode, 0) << exportada.output;
  const Instantanea nuevas = Toma(carpeta);
  ASSERT_NE(SeisTablas(nuevas), SeisTablas(viejas));
  const fs::path almacen = AlmacenDeLaPrueba();
  const std::string exportacion = transferencia::LeerCopias(almacen).at(0).Nombre();
  const fs::path guardado = temp / "almacen";
  fs::copy(almacen, guardado, fs::copy_options::recursive);
  const auto vuelve = [&] {
    Restaura(carpeta, nuevas);
    fs::remove_all(almacen);
    fs::copy(guardado, almacen, fs::copy_options::recursive);
  };

  const std::vector<std::string> deshacer{CliPath().string(), "deshacer"};
  const auto preparando = [&] {
    return HayArchivo(carpeta, [](const std::string& n) { return n.find(".pontexa-nuevo") != std::string::npos; });
  };
  const auto cambiando = [&] { return fs::exists(carpeta / "PONTEXA.DIARIO"); };
  const Duracion duracion = Mide(deshacer, vuelve, preparando);
  ASSERT_EQ(SeisTablas(Toma(carpeta)), SeisTablas(viejas));

  const int pedidas = MatadasPedidas();
  std::mt19937 azar(13);
  Recuento r;
  int guardadas = 0, rehusadas = 0;
  for (; r.matadas < pedidas && r.intentos < 4 * pedidas; ++r.intentos) {
    SCOPED_TRACE("intento " + std::to_string(r.intentos));
    vuelve();
    {
      ChildProcess cli(deshacer);
      (MataEnUnMomento(cli, azar, r.intentos, duracion, preparando, cambiando) ? r.matadas : r.terminadas)++;
    }
    if (cambiando()) ++r.enElCambio;
    std::optional<std::pair<std::string, std::pair<std::size_t, char>>> guardada;
    if (r.intentos % 3 == 1) {
      const std::string tabla = r.intentos % 2 ? "DIASHORAST.DBF" : "PROFT.DBF";
      guardada.emplace(tabla, GuardaEnSuSitio(carpeta / tabla));
      ++guardadas;
    }
    // The school tries again, naming the export it wants undone.
    const RunResult otra =
        RunChild({CliPath().string(), "deshacer", std::to_string(NumeroDe(exportacion))});
    Instantanea ahora = Toma(carpeta);
    if (guardada) {
      ASSERT_EQ(ahora.at(guardada->first)[guardada->second.first], 'Z') << "Mirvane's save lost\n" << otra.output;
      ahora.at(guardada->first)[guardada->second.first] = guardada->second.second;
    }
    if (otra.exitCode != 0) {
      // Refused: to keep Mirvane's save, or because the undo was done already.
      ASSERT_EQ(otra.exitCode, 1) << otra.output;
      ++rehusadas;
      if (otra.output.find("PONTEXA.DIARIO") != std::string::npos) {
        ASSERT_TRUE(guardada) << otra.output;
        fs::remove(carpeta / "PONTEXA.DIARIO");
        continue;
      }
    }
    ASSERT_FALSE(cambiando());
    EXPECT_EQ(DescribeMezcla(ahora, nuevas, viejas), "");
    (SeisTablas(ahora) == SeisTablas(viejas) ? r.viejos : r.nuevos)++;
    RevisaElAlmacen(almacen, carpeta);
    EXPECT_NE(NumeroDe(exportacion), 0u);
    for (const transferencia::Entrada& entrada : transferencia::LeerCopias(almacen)) {
      EXPECT_EQ(entrada.registro->resultado, "correcto") << entrada.carpeta;
    }
    if (HasFailure()) break;
  }
  std::cout << "deshacer de " << Segundos(duracion.total) << " s: " << r.matadas << " matados (" << r.enElCambio
            << " con el diario presente), " << r.terminadas << " terminados antes; " << guardadas
            << " tablas guardadas por Mirvane, " << rehusadas << " rehusados; tras el segundo intento " << r.viejos
            << " veces las tablas de antes, " << r.nuevos << " las de la exportación\n";
  EXPECT_GE(r.matadas, pedidas);
}

}  // namespace
}  // namespace pontexa::test_support
