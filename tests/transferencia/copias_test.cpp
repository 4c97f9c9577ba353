// The copy of what a real transfer replaces: made by the switch or the save
// itself before the commit point, a file of its own (never a second name of
// a live table or of the SAGA file), indexed with the SHA-256 of the old and
// new files and the run's warnings; its entry follows what the switch's
// journal decides; the store keeps the last twenty complete transfers and
// those of the last thirty days, never losing a good copy to bad ones, and
// never touching what is not Pontexa's.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/detail/system.h"
#include "platform/utf8_path.h"
#include "support/copias_aparte.h"
#include "support/environment.h"
#include "support/faults.h"
#include "tables/sha256.h"
#include "transferencia/copias.h"
#include "transferencia/deshacer.h"
#include "transferencia/detail/almacen.h"
#include "transferencia/detail/indice_de_copia.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Entrada;
using transferencia::Modo;
namespace faults = platform::faults;

std::string Sha256(const std::string& bytes) {
  tables::Sha256 sha;
  sha.Add(bytes);
  return sha.HexDigest();
}

std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  std::error_code error;
  for (fs::directory_iterator it(carpeta, error), fin; !error && it != fin; it.increment(error)) {
    nombres.push_back(platform::Utf8(it->path().filename()));
  }
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// A school whose transfers keep their copies in a store of the test's own.
struct Centro : CentroResuelto {
  fs::path almacen = *this / "copias";
  transferencia::Peticion Pedir(Direccion direccion, Modo modo = Modo::Real) const {
    transferencia::Peticion peticion = CentroResuelto::Pedir(direccion, modo);
    peticion.copias = almacen;
    return peticion;
  }
  std::vector<Entrada> Entradas() const { return transferencia::LeerCopias(almacen); }
};

TEST(Copias, TheExportKeepsTheSixOldTablesWithMirvanesRowsAndIndexesThem) {
  const Centro centro;
  fs::remove(centro.Carpeta() / "AULAT.DBF");
  const auto antes = centro.Tablas();
  ASSERT_GT(antes.at("DIASHORAST.DBF").size(), 1000u) << "the sample's filled days and hours";
  const transferencia::Resultado resultado = transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  const auto despues = centro.Tablas();

  const std::vector<Entrada> entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
  ASSERT_TRUE(resultado.copia);
  EXPECT_EQ(resultado.copia->carpeta, entradas[0].carpeta);
  EXPECT_EQ(resultado.copia->numero, 1u);
  EXPECT_TRUE(entradas[0].Nombre().ends_with("_exportar"));

  const transferencia::Registro& registro = *entradas[0].registro;
  EXPECT_EQ(registro.direccion, "exportar");
  EXPECT_EQ(registro.resultado, "correcto");
  EXPECT_EQ(registro.archivo, centro.Saga());
  EXPECT_EQ(registro.carpeta, centro.Carpeta());
  EXPECT_EQ(registro.avisos, resultado.avisos);
  EXPECT_EQ(registro.fecha.size(), 20u);
  EXPECT_EQ(registro.sustitucion.size(), 16u);
  ASSERT_EQ(registro.archivos.size(), 6u);
  std::vector<std::string> guardadas;
  for (const transferencia::ArchivoCopiado& archivo : registro.archivos) {
    const std::string nombre = archivo.tabla + ".DBF";
    SCOPED_TRACE(nombre);
    EXPECT_EQ(archivo.ruta, centro.Carpeta() / nombre);
    EXPECT_EQ(archivo.existia, archivo.tabla != "AULAT");
    if (archivo.existia) {
      EXPECT_EQ(ReadBytes(transferencia::RutaDeLaCopia(entradas[0].carpeta, archivo)), antes.at(nombre));
      EXPECT_EQ(archivo.sha256Antes, Sha256(antes.at(nombre)));
      EXPECT_EQ(archivo.tamanoAntes, antes.at(nombre).size());
      guardadas.push_back(nombre);
    }
    EXPECT_TRUE(archivo.queda);
    EXPECT_EQ(archivo.sha256Despues, Sha256(despues.at(nombre)));
    EXPECT_EQ(archivo.tamanoDespues, despues.at(nombre).size());
  }
  std::sort(guardadas.begin(), guardadas.end());
  EXPECT_EQ(Nombres(entradas[0].carpeta / "antes"), guardadas);
  // Nothing of its making is left: no mark, no lock, no prepared index.
  EXPECT_EQ(Nombres(entradas[0].carpeta), (std::vector<std::string>{"antes", "avisos.json", "avisos.txt", "indice.txt"}));
  const std::optional<std::string> json = transferencia::AvisosEnJson(entradas[0].carpeta);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"codigos_cambiados\": {"), std::string::npos) << *json;
}

TEST(Copias, TheImportKeepsTheSagaFileAsItWas) {
  const Centro centro;
  const std::string antes = ReadBytes(centro.Saga());
  Oidos oidos;
  transferencia::Peticion peticion = centro.Pedir(Direccion::Importar);
  peticion.observador = &oidos;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  const std::vector<Entrada> entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
  const transferencia::Registro& registro = *entradas[0].registro;
  EXPECT_EQ(registro.direccion, "importar");
  EXPECT_EQ(registro.resultado, "correcto");
  ASSERT_EQ(registro.archivos.size(), 1u);
  const transferencia::ArchivoCopiado& archivo = registro.archivos[0];
  EXPECT_TRUE(archivo.tabla.empty());
  EXPECT_EQ(archivo.ruta, centro.Saga());
  EXPECT_EQ(archivo.copia, "antes/instituto.xml");
  EXPECT_EQ(ReadBytes(entradas[0].carpeta / "antes" / "instituto.xml"), antes);
  EXPECT_EQ(archivo.sha256Antes, Sha256(antes));
  EXPECT_EQ(archivo.sha256Despues, Sha256(ReadBytes(centro.Saga())));
  EXPECT_NE(archivo.sha256Antes, archivo.sha256Despues);
  // The user's observer hears what it heard before; the entry counts the same.
  EXPECT_EQ(registro.avisos, oidos.avisos.size());
  ASSERT_TRUE(resultado.copia);
  EXPECT_EQ(resultado.copia->carpeta, entradas[0].carpeta);
}

// No kept file is ever another name of a file in the exchange folder or of
// the SAGA file: Mirvane and SAGA write their files in place, and what is
// kept must not change with them. Through an export, an import and both
// undone, each file of the store is a file of its own.
TEST(Copias, NoKeptFileSharesItsFileWithATableOrTheSagaFile) {
  const Centro centro;
  transferencia::Transferir(centro.Pedir(Direccion::Importar));
  transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  transferencia::Deshacer({.numero = 1, .copias = centro.almacen});
  transferencia::Deshacer({.numero = 3, .copias = centro.almacen});

  using platform::detail::FileIdentity;
  const auto identidad = [](const fs::path& ruta) {
    std::optional<FileIdentity> id;
    EXPECT_FALSE(platform::detail::NativeSystem().IdentityAt(ruta, id));
    return *id;
  };
  std::vector<std::pair<FileIdentity, fs::path>> vivos{{identidad(centro.Saga()), centro.Saga()}};
  for (const auto& entrada : fs::directory_iterator(centro.Carpeta())) vivos.emplace_back(identidad(entrada.path()), entrada.path());
  std::size_t guardados = 0;
  for (const auto& entrada : fs::recursive_directory_iterator(centro.almacen)) {
    if (!entrada.is_regular_file()) continue;
    ++guardados;
    for (const auto& [id, vivo] : vivos) EXPECT_FALSE(identidad(entrada.path()) == id) << entrada.path() << " es " << vivo;
  }
  EXPECT_GT(guardados, 12u);
}

// The store as the system names it: LOCALAPPDATA on Windows, XDG_DATA_HOME
// (else ~/.local/share) elsewhere; the test programs point them at a folder
// of their own.
TEST(Copias, WithoutAStoreGivenTheUsersOwnIsUsed) {
  const CentroResuelto centro;  // its export kept one
  EXPECT_EQ(transferencia::CarpetaDeCopias(), AlmacenDeLaPrueba());
  const std::size_t antes = transferencia::LeerCopias(AlmacenDeLaPrueba()).size();
  ASSERT_GE(antes, 1u);
  transferencia::Transferir(centro.Pedir(Direccion::Importar));
  const std::vector<Entrada> entradas = transferencia::LeerCopias(AlmacenDeLaPrueba());
  ASSERT_EQ(entradas.size(), antes + 1);
  EXPECT_EQ(entradas[0].registro->direccion, "importar");
  EXPECT_EQ(entradas[1].registro->direccion, "exportar");
}

#ifndef _WIN32
TEST(Copias, TheStoreFollowsXdgDataHomeElseHome) {
  {
    const ScopedEnv xdg("XDG_DATA_HOME", "/datos/ana");
    EXPECT_EQ(transferencia::CarpetaDeCopias(), fs::path("/datos/ana/pontexa/copias"));
  }
  const ScopedEnv casa("HOME", "/home/ana");
  for (const std::optional<std::string>& xdg : {std::optional<std::string>(), std::optional<std::string>("relativa")}) {
    const ScopedEnv variable("XDG_DATA_HOME", xdg);
    EXPECT_EQ(transferencia::CarpetaDeCopias(), fs::path("/home/ana/.local/share/pontexa/copias"));
  }
  const ScopedEnv sinXdg("XDG_DATA_HOME", std::nullopt);
  const ScopedEnv sinCasa("HOME", std::nullopt);
  EXPECT_THROW(transferencia::CarpetaDeCopias(), pontexa::Error);
}
#endif

// A copy that cannot be made stops the transfer before anything is
// replaced, naming the store and why; the dry run reports the same. So does
// a disk that fills while the copy is made: the copy is whole before the
// commit point or there is no transfer.
TEST(Copias, AStoreThatCannotTakeTheCopyStopsTheTransferAndTheDryRunSaysSo) {
  enum class Caso { OcupadoPorUnArchivo, DiscoLleno };
  for (const Caso caso : {Caso::OcupadoPorUnArchivo, Caso::DiscoLleno}) {
    for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
      SCOPED_TRACE(static_cast<int>(caso) * 2 + (direccion == Direccion::Importar));
      Centro centro;
      if (caso == Caso::OcupadoPorUnArchivo) {
        WriteBytes(centro / "ocupado", "un archivo donde iría la carpeta");
        centro.almacen = centro / "ocupado" / "copias";
      }
      const auto tablas = centro.Tablas();
      const std::string saga = ReadBytes(centro.Saga());
      try {
        const faults::Scoped lleno([&](faults::Operation operacion, const std::string& ruta) {
          return caso == Caso::DiscoLleno && ruta.starts_with(platform::Utf8(centro.almacen)) &&
                 (operacion == faults::Operation::Write || operacion == faults::Operation::Copy);
        });
        transferencia::Transferir(centro.Pedir(direccion));
        ADD_FAILURE() << "the transfer went on";
      } catch (const pontexa::Error& error) {
        const std::string mensaje = error.what();
        EXPECT_TRUE(mensaje.starts_with("No se puede guardar la copia de lo que se va a sustituir en " +
                                        platform::Quoted(centro.almacen) + ": "))
            << mensaje;
        EXPECT_TRUE(mensaje.ends_with("No se ha cambiado nada.")) << mensaje;
      }
      EXPECT_EQ(centro.Tablas(), tablas);
      EXPECT_EQ(ReadBytes(centro.Saga()), saga);
      if (caso == Caso::DiscoLleno) {
        EXPECT_EQ(Nombres(centro.almacen), std::vector<std::string>{});
      }
      if (caso == Caso::OcupadoPorUnArchivo) {
        Oidos oidos;
        transferencia::Peticion peticion = centro.Pedir(direccion, Modo::Comprobar);
        peticion.observador = &oidos;
        const transferencia::Resultado resultado = transferencia::Transferir(peticion);
        ASSERT_EQ(oidos.errores.size(), 1u);
        EXPECT_EQ(oidos.errores[0].tipo, "copia_imposible");
        EXPECT_NE(oidos.errores[0].mensaje.find(platform::Quoted(centro.almacen)), std::string::npos);
        EXPECT_EQ(resultado.errores, 1u);
      }
    }
  }
}

// A transfer that fails, or whose switch is undone, replaced nothing: it
// leaves no entry behind, whether it failed before its commit point (the
// journal could not be written) or after (the switch's last rename, the
// save's rename).
TEST(Copias, ATransferThatReplacedNothingLeavesNoEntry) {
  struct Caso {
    const char* que;
    Direccion direccion;
    faults::Operation operacion;
    std::string (*ruta)(const Centro&);
  };
  const Caso casos[] = {
      {"the journal", Direccion::Exportar, faults::Operation::Write,
       [](const Centro& c) { return platform::Utf8(c.Carpeta() / "PONTEXA.DIARIO"); }},
      {"the last rename", Direccion::Exportar, faults::Operation::Rename,
       [](const Centro& c) { return platform::Utf8(c.Carpeta() / "DIASHORAST.DBF"); }},
      {"the save", Direccion::Importar, faults::Operation::Rename,
       [](const Centro& c) { return platform::Utf8(c.Saga()); }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    const Centro centro;
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());
    {
      const std::string ruta = caso.ruta(centro);
      const faults::Scoped falla([&](faults::Operation operacion, const std::string& donde) {
        return operacion == caso.operacion && (donde == ruta || donde.find("PONTEXA.DIARIO.pontexa.") != std::string::npos);
      });
      EXPECT_THROW(transferencia::Transferir(centro.Pedir(caso.direccion)), pontexa::Error);
    }
    EXPECT_EQ(centro.Tablas(), tablas);
    EXPECT_EQ(ReadBytes(centro.Saga()), saga);
    EXPECT_EQ(Nombres(centro.almacen), std::vector<std::string>{});
  }
}

// A switch left half-way (not even its undo could be written) keeps its
// entry "sin terminar", with what each table was and will be; the next
// transfer in the folder finishes the switch and completes the entry, so it
// can be undone without forcing anything.
TEST(Copias, AnInterruptedSwitchsEntryIsCompletedByTheRecoveryThatFinishesIt) {
  const Centro centro;
  const auto antes = centro.Tablas();
  {
    int diarios = 0;
    const std::string diasHoras = platform::Utf8(centro.Carpeta() / "DIASHORAST.DBF");
    const faults::Scoped falla([&](faults::Operation operacion, const std::string& ruta) {
      if (operacion == faults::Operation::Write && ruta.find("PONTEXA.DIARIO") != std::string::npos)
        return ++diarios > 1;
      return operacion == faults::Operation::Rename && ruta == diasHoras;
    });
    EXPECT_THROW(transferencia::Transferir(centro.Pedir(Direccion::Exportar)), pontexa::Error);
  }
  std::vector<Entrada> entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro);
  EXPECT_EQ(entradas[0].registro->resultado, "sin terminar");
  for (const auto& archivo : entradas[0].registro->archivos) EXPECT_EQ(archivo.sha256Despues.size(), 64u);

  // The next export finishes the interrupted switch first.
  transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(entradas[1].registro->resultado, "correcto");
  // Undoing the second export, then the first, gives back the tables as they were.
  transferencia::Deshacer({.numero = 1, .copias = centro.almacen});
  transferencia::Deshacer({.numero = 3, .copias = centro.almacen});
  EXPECT_EQ(centro.Tablas(), antes);
}

// A store that fails once the tables are switched (the disk filled, the
// mark "complete" cannot be made): the transfer stands and says so, the
// entry is listed "sin terminar" yet whole, with what each table became, so
// it is undone without forcing anything, and the next transfer keeps it.
TEST(Copias, AStoreFailingPastTheCommitPointLeavesTheTransferDoneAndItsCopyWhole) {
  const Centro centro;
  const auto antes = centro.Tablas();
  transferencia::Resultado resultado;
  {
    const faults::Scoped falla([&](faults::Operation operacion, const std::string& ruta) {
      if (operacion != faults::Operation::Rename || !ruta.ends_with("indice.txt")) return false;
      // The mark, not the index put in place before the commit point.
      const fs::path entrada = platform::PathFromUtf8(ruta).parent_path();
      std::error_code error;
      return !fs::exists(entrada / std::string(transferencia::almacen::kIndiceNuevo), error) &&
             fs::exists(entrada / std::string(transferencia::almacen::kIndiceTerminado), error);
    });
    resultado = transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  }
  const auto despues = centro.Tablas();
  EXPECT_NE(despues, antes);
  ASSERT_TRUE(resultado.copia);
  EXPECT_NE(resultado.copia->problema.find("«sin terminar»"), std::string::npos) << resultado.copia->problema;
  std::vector<Entrada> entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
  EXPECT_EQ(entradas[0].registro->resultado, "sin terminar");
  EXPECT_EQ(entradas[0].registro->archivos.size(), 6u);
  for (const auto& archivo : entradas[0].registro->archivos) EXPECT_EQ(archivo.sha256Despues.size(), 64u);

  transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(entradas[1].registro->resultado, "sin terminar");
  transferencia::Deshacer({.numero = 1, .copias = centro.almacen});
  EXPECT_EQ(centro.Tablas(), despues);
  transferencia::Deshacer({.numero = 3, .copias = centro.almacen});
  EXPECT_EQ(centro.Tablas(), antes);
}

// The store after a transfer, as MantenerCopias leaves it: each case a
// store of entries (their age in days, whether complete), what stays.
struct EntradaDePrueba {
  int dias;
  const char* resultado;  // nullptr: no index (a run killed before its commit point)
  bool marcada = true;    // with the mark of an entry being made
};

std::string Nombre(std::chrono::system_clock::time_point ahora, int dias, int orden) {
  return transferencia::almacen::FechaYSello(ahora - std::chrono::days{dias} - std::chrono::seconds{orden}).second +
         "_exportar";
}

// An export's index as Pontexa writes it: the six tables, of which only
// PROFT was there before, kept with the bytes `antes`.
transferencia::Registro Exportacion(const fs::path& tmp, const char* resultado, const std::string& antes) {
  transferencia::Registro registro;
  registro.fecha = "2026-01-01T00:00:00Z";
  registro.direccion = "exportar";
  registro.archivo = tmp / "saga.xml";
  registro.carpeta = tmp / "QORDA";
  registro.resultado = resultado;
  for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"}) {
    const bool existia = std::string_view(tabla) == "PROFT";
    registro.archivos.push_back({tabla, tmp / "QORDA" / (std::string(tabla) + ".DBF"), existia,
                                 existia ? "antes/PROFT.DBF" : "", existia ? antes.size() : 0,
                                 existia ? Sha256(antes) : "", true, 4, Sha256("efgh")});
  }
  return registro;
}

TEST(Copias, TheStoreKeepsTwentyCompleteAndThirtyDaysAndNeverLosesOneToBadOnes) {
  using namespace std::chrono;
  const auto ahora = sys_days{year{2026} / 12 / 13} + hours{12};
  struct Caso {
    const char* que;
    std::vector<EntradaDePrueba> entradas;  // newest first
    std::vector<bool> quedan;
    std::uint64_t limite = transferencia::kLimiteDeCopias;
  };
  std::vector<EntradaDePrueba> veintiunaViejas(21, {100, "correcto"});
  std::vector<bool> veinteDeVeintiuna(21, true);
  veinteDeVeintiuna.back() = false;
  std::vector<EntradaDePrueba> interrumpidas(19, {100, "sin terminar"});
  interrumpidas.insert(interrumpidas.begin(), EntradaDePrueba{100, "correcto"});
  interrumpidas.push_back({200, "correcto"});
  std::vector<EntradaDePrueba> sinIndice(19, {100, nullptr});
  sinIndice.push_back({200, "correcto"});
  std::vector<bool> soloLaBuena(20, false);
  soloLaBuena.back() = true;
  std::vector<EntradaDePrueba> recientes(25, {3, "correcto"});
  const Caso casos[] = {
      {"the oldest complete one beyond twenty goes", veintiunaViejas, veinteDeVeintiuna},
      {"unfinished ones count for none of the twenty", interrumpidas, std::vector<bool>(21, true)},
      {"runs killed before their commit point go, the good one stays", sinIndice, soloLaBuena},
      {"a folder like an entry without Pontexa's mark stays", {{100, nullptr, false}, {200, "correcto"}}, {true, true}},
      {"all of the last thirty days stay", recientes, std::vector<bool>(25, true)},
      {"over the limit, those beyond twenty go", recientes,
       [] {
         std::vector<bool> quedan(25, true);
         for (std::size_t i = 20; i < 25; ++i) quedan[i] = false;
         return quedan;
       }(),
       0},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    const TempFolder tmp;
    const fs::path almacen = tmp / "copias";
    std::vector<fs::path> carpetas;
    for (std::size_t i = 0; i < caso.entradas.size(); ++i) {
      const EntradaDePrueba& e = caso.entradas[i];
      const fs::path carpeta = almacen / Nombre(ahora, e.dias, static_cast<int>(i));
      fs::create_directories(carpeta / "antes");
      WriteBytes(carpeta / "antes" / "PROFT.DBF", "abcd");
      if (e.resultado) {
        WriteBytes(carpeta / "indice.txt", transferencia::EscribirIndice(Exportacion(tmp.Path(), e.resultado, "abcd")));
      } else if (e.marcada) {
        WriteBytes(carpeta / ".pontexa-copia", "PONTEXA-COPIA-EN-CURSO\nPROFT.DBF\n");
      } else {
        WriteBytes(carpeta / "antes" / "tesis.docx", "mi tesis");
      }
      carpetas.push_back(carpeta);
    }
    WriteBytes(almacen / "notas de la secretaria.txt", "no tocar");
    transferencia::MantenerCopias(almacen, ahora, caso.limite);
    ASSERT_EQ(carpetas.size(), caso.quedan.size());
    for (std::size_t i = 0; i < carpetas.size(); ++i) {
      EXPECT_EQ(fs::exists(carpetas[i]), caso.quedan[i]) << i << " " << carpetas[i];
    }
    EXPECT_EQ(ReadBytes(almacen / "notas de la secretaria.txt"), "no tocar");
  }
}

#ifndef _WIN32
// An entry whose antes/ became a link elsewhere: pruning it removes its own
// files, never those the link leads to.
TEST(Copias, PruningNeverRemovesThroughALink) {
  using namespace std::chrono;
  const TempFolder tmp;
  const fs::path almacen = tmp / "copias";
  const auto ahora = sys_days{year{2026} / 12 / 13};
  const fs::path ajena = tmp / "tesis";
  fs::create_directories(ajena);
  WriteBytes(ajena / "PROFT.DBF", "mi tesis");
  const fs::path vieja = almacen / Nombre(ahora, 400, 0);
  fs::create_directories(vieja);
  fs::create_directory_symlink(ajena, vieja / "antes");
  const transferencia::Registro registro = Exportacion(tmp.Path(), "correcto", "mi tesis");
  WriteBytes(vieja / "indice.txt", transferencia::EscribirIndice(registro));
  // Twenty newer complete ones push it out.
  for (int i = 1; i <= 20; ++i) {
    const fs::path nueva = almacen / Nombre(ahora, 100, i);
    fs::create_directories(nueva / "antes");
    WriteBytes(nueva / "indice.txt", transferencia::EscribirIndice(registro));
  }
  transferencia::MantenerCopias(almacen, ahora);
  EXPECT_EQ(ReadBytes(ajena / "PROFT.DBF"), "mi tesis");
  EXPECT_FALSE(fs::exists(vieja / "indice.txt"));
}
#endif

TEST(Copias, TwoTransfersInOneMomentTakeTwoEntries) {
  const Centro centro;
  for (int i = 0; i < 5; ++i) transferencia::Transferir(centro.Pedir(Direccion::Importar));
  const std::vector<Entrada> entradas = centro.Entradas();
  ASSERT_EQ(entradas.size(), 5u);
  for (const Entrada& entrada : entradas) EXPECT_TRUE(entrada.registro) << entrada.problema;
}

// What is in the store and is not what Pontexa wrote is reported, never
// trusted: a damaged index, a kept copy named outside its entry, a file
// where an entry's folder was. An entry without index (one being made, or
// one whose run replaced nothing) is not listed.
TEST(Copias, DamagedEntriesAreReportedWithTheirReason) {
  const TempFolder tmp;
  const fs::path almacen = tmp / "copias";
  transferencia::Registro registro;
  registro.fecha = "2026-01-01T00:00:00Z";
  registro.direccion = "importar";
  registro.archivo = tmp / "a\tb\nc\\d.xml";
  registro.carpeta = tmp / "QORDA";
  registro.resultado = "correcto";
  registro.sustitucion = "0123abcd";
  const std::string guardado = "antes/" + pontexa::platform::Utf8(registro.archivo.filename());
  registro.archivos.push_back({"", registro.archivo, true, guardado, 3, std::string(64, 'a'), true, 4,
                               std::string(64, 'b')});
  const std::string bueno = transferencia::EscribirIndice(registro);
  // One whose kept copy lies outside its entry.
  transferencia::Registro fuera = registro;
  fuera.archivos[0].copia = "antes/../../x";
  // An import's index that names another file than its own SAGA file.
  transferencia::Registro otro = registro;
  otro.archivos[0].ruta = tmp / "notas.txt";
  otro.archivos[0].copia = "antes/notas.txt";
  // An export's that names five of its six tables.
  transferencia::Registro cinco = Exportacion(tmp.Path(), "correcto", "abcd");
  cinco.archivos.pop_back();
  // What goes in comes out, whatever the path holds.
  const transferencia::Registro leido = transferencia::LeerIndice(bueno);
  EXPECT_EQ(leido.archivo, registro.archivo);
  EXPECT_EQ(leido.sustitucion, "0123abcd");
  EXPECT_EQ(leido.archivos[0].sha256Despues, std::string(64, 'b'));

  struct Caso {
    const char* nombre;
    std::string indice;  // nothing: no index
    const char* problema;
  };
  const auto cambiado = [&](std::string_view de, std::string_view a) {
    std::string texto = bueno;
    texto.replace(texto.find(de), de.size(), a);
    return texto;
  };
  const std::vector<Caso> casos = {
      {"2026-01-01_000002.000Z_importar", "hola\n", "no es un índice de copia de Pontexa"},
      {"2026-01-01_000003.000Z_importar", bueno.substr(0, bueno.size() - 1), "índice dañado: la última línea está cortada"},
      {"2026-01-01_000004.000Z_importar", transferencia::EscribirIndice(fuera), "no es una copia de esta entrada"},
      {"2026-01-01_000005.000Z_importar", cambiado("sustituido\t-", "sustituido\tsoluc"), "no es el nombre de una tabla"},
      {"2026-01-01_000006.000Z_importar", std::string(transferencia::kPrimeraLineaDelIndice) + "\nfecha\tx\n",
       "le falta la fecha, la dirección o el resultado"},
      {"2026-01-01_000007.000Z_importar", cambiado("correcto", "corr\xf1" "cto"), "resultado desconocido 'corr?cto'"},
      {"2026-01-01_000008.000Z_importar", transferencia::EscribirIndice(otro), "no nombra como archivo sustituido"},
      {"2026-01-01_000008.500Z_exportar", transferencia::EscribirIndice(cinco), "no nombra la tabla DIASHORAST"},
      {"2026-01-01_000008.800Z_importar", bueno, nullptr},
  };
  for (const Caso& caso : casos) {
    fs::create_directories(almacen / caso.nombre);
    if (!caso.indice.empty()) WriteBytes(almacen / caso.nombre / "indice.txt", caso.indice);
  }
  fs::create_directories(almacen / "2026-01-01_000001.000Z_importar");         // no index: not listed
  fs::create_directories(almacen / "2026-01-01_000009.000Z_otra cosa");         // not an entry's name
  WriteBytes(almacen / "2026-01-01_000010.000Z_exportar", "una carpeta cambiada por un archivo");
  const std::vector<Entrada> entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), casos.size() + 1);
  EXPECT_EQ(entradas[0].Nombre(), "2026-01-01_000010.000Z_exportar");
  EXPECT_FALSE(entradas[0].registro);
  EXPECT_NE(entradas[0].problema.find("no es una carpeta"), std::string::npos) << entradas[0].problema;
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& caso = casos[casos.size() - 1 - i];  // newest first
    const Entrada& entrada = entradas[i + 1];
    SCOPED_TRACE(caso.nombre);
    EXPECT_EQ(entrada.carpeta, almacen / caso.nombre);
    if (caso.problema == nullptr) {
      EXPECT_TRUE(entrada.registro);
    } else {
      EXPECT_FALSE(entrada.registro);
      EXPECT_NE(entrada.problema.find(caso.problema), std::string::npos) << entrada.problema;
    }
  }
}

// A store that cannot be listed says why, never "no transfers".
TEST(Copias, AStoreThatCannotBeListedSaysWhy) {
  const TempFolder tmp;
  WriteBytes(tmp / "archivo", "no es una carpeta");
  EXPECT_EQ(transferencia::PorQueNoSePuedeLeer(tmp / "archivo"), "no es una carpeta");
  EXPECT_THROW(transferencia::LeerCopias(tmp / "archivo"), pontexa::Error);
  EXPECT_FALSE(transferencia::PorQueNoSePuedeLeer(tmp / "no-existe"));
  EXPECT_TRUE(transferencia::LeerCopias(tmp / "no-existe").empty());
#ifndef _WIN32
  fs::create_symlink(tmp / "ninguna-parte", tmp / "enlace");
  EXPECT_EQ(transferencia::PorQueNoSePuedeLeer(tmp / "enlace"), "es un enlace simbólico que no lleva a ninguna parte");
  EXPECT_NE(transferencia::PorQueNoSePuedeCopiar(tmp / "enlace" / "copias")->find("no lleva a ninguna parte"),
            std::string::npos);
#endif
}

TEST(Copias, AKeptReportIsTakenAsJsonOnlyWhenWellFormed) {
  const TempFolder tmp;
  for (const char* bueno : {"{}", "{\"a\": [1, -2.5e3, true, null, \"x\\u00e9\\n\"]}"}) {
    WriteBytes(tmp / "avisos.json", bueno);
    EXPECT_TRUE(transferencia::AvisosEnJson(tmp.Path())) << bueno;
  }
  for (const char* malo : {"", "{", "{\"a\" 1}", "[1,]", "\"\x01\""}) {
    WriteBytes(tmp / "avisos.json", malo);
    EXPECT_FALSE(transferencia::AvisosEnJson(tmp.Path())) << malo;
  }
}

}  // namespace
}  // namespace pontexa::test_support
