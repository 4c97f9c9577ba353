// The copy of what a real transfer replaces: kept whole before anything is
// replaced, indexed with the SHA-256 of the old and new files and the run's
// warnings, the last 20 transfers kept; a copy that cannot be made stops the
// transfer with nothing changed, and a failed transfer leaves no entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/utf8_path.h"
#include "support/copias_aparte.h"
#include "support/environment.h"
#include "support/faults.h"
#include "tables/sha256.h"
#include "transferencia/copias.h"
#include "transferencia/detail/indice_de_copia.h"
#include "transferencia/detail/json_valido.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Entrada;
using transferencia::Modo;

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
};

TEST(Copias, TheExportKeepsTheSixOldTablesWithMirvanesRowsAndIndexesThem) {
  const Centro centro;
  fs::remove(centro.Carpeta() / "AULAT.DBF");
  const auto antes = centro.Tablas();
  ASSERT_GT(antes.at("DIASHORAST.DBF").size(), 1000u) << "the sample's filled days and hours";
  const transferencia::Resultado resultado = transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  const auto despues = centro.Tablas();

  const std::vector<Entrada> entradas = transferencia::LeerCopias(centro.almacen);
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
  EXPECT_EQ(resultado.copia, entradas[0].carpeta);
  EXPECT_EQ(resultado.numeroDeCopia, 1u);
  EXPECT_TRUE(platform::Utf8(entradas[0].carpeta.filename()).ends_with("_exportar"));

  const transferencia::Registro& registro = *entradas[0].registro;
  EXPECT_EQ(registro.direccion, "exportar");
  EXPECT_EQ(registro.resultado, "correcto");
  EXPECT_EQ(registro.archivo, centro.Saga());
  EXPECT_EQ(registro.carpeta, centro.Carpeta());
  EXPECT_EQ(registro.avisos, resultado.avisos);
  EXPECT_EQ(registro.fecha.size(), 20u);
  ASSERT_EQ(registro.archivos.size(), 6u);
  std::vector<std::string> guardadas;
  for (const transferencia::ArchivoCopiado& archivo : registro.archivos) {
    const std::string nombre = archivo.tabla + ".DBF";
    SCOPED_TRACE(nombre);
    EXPECT_EQ(archivo.ruta, centro.Carpeta() / nombre);
    EXPECT_EQ(archivo.existia, archivo.tabla != "AULAT");
    if (archivo.existia) {
      EXPECT_EQ(ReadBytes(entradas[0].carpeta / platform::PathFromUtf8(archivo.copia)), antes.at(nombre));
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
  EXPECT_EQ(Nombres(entradas[0].carpeta), (std::vector<std::string>{"antes", "avisos.json", "avisos.txt", "indice.txt"}));
  const std::optional<std::string> json = transferencia::AvisosEnJson(entradas[0].carpeta);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"codigos_cambiados\": ["), std::string::npos);
}

TEST(Copias, TheImportKeepsTheSagaFileAsItWas) {
  const Centro centro;
  const std::string antes = ReadBytes(centro.Saga());
  Oidos oidos;
  transferencia::Peticion peticion = centro.Pedir(Direccion::Importar);
  peticion.observador = &oidos;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  const std::vector<Entrada> entradas = transferencia::LeerCopias(centro.almacen);
  ASSERT_EQ(entradas.size(), 1u);
  ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
  const transferencia::Registro& registro = *entradas[0].registro;
  EXPECT_EQ(registro.direccion, "importar");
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
  EXPECT_EQ(resultado.copia, entradas[0].carpeta);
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
  ASSERT_EQ(entradas.size(), std::min<std::size_t>(antes + 1, 20));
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
// replaced, naming the store and why; the dry run reports the same.
TEST(Copias, AStoreThatCannotBeMadeStopsTheTransferAndTheDryRunSaysSo) {
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    Centro centro;
    WriteBytes(centro / "ocupado", "un archivo donde iría la carpeta");
    centro.almacen = centro / "ocupado" / "copias";
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());
    try {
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

// A transfer that fails after its copy was made leaves no entry behind.
TEST(Copias, AFailedTransferLeavesNoEntry) {
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    const Centro centro;
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());
    {
      // The last rename of the switch, or the save's rename, fails.
      const platform::faults::Scoped falla([&](platform::faults::Operation operacion, const std::string& ruta) {
        return operacion == platform::faults::Operation::Rename &&
               (ruta == platform::Utf8(centro.Carpeta() / "DIASHORAST.DBF") || ruta == platform::Utf8(centro.Saga()));
      });
      EXPECT_THROW(transferencia::Transferir(centro.Pedir(direccion)), pontexa::Error);
    }
    EXPECT_EQ(centro.Tablas(), tablas);
    EXPECT_EQ(ReadBytes(centro.Saga()), saga);
    EXPECT_EQ(Nombres(centro.almacen), std::vector<std::string>{});
  }
}

TEST(Copias, TheLastTwentyAreKeptTheOldestRemovedFirstOthersFilesLeft) {
  const Centro centro;
  fs::create_directories(centro.almacen);
  // Twenty earlier transfers, one a second, and a file of someone else's.
  std::vector<std::string> anteriores;
  for (int i = 0; i < 20; ++i) {
    char nombre[64];
    std::snprintf(nombre, sizeof nombre, "2020-01-01_0000%02d.000Z_exportar", i);
    anteriores.push_back(nombre);
    fs::create_directories(centro.almacen / nombre / "antes");
    WriteBytes(centro.almacen / nombre / "antes" / "PROFT.DBF", "viejo");
  }
  WriteBytes(centro.almacen / "notas de la secretaria.txt", "no tocar");
  fs::create_directory(centro.almacen / "mis copias");

  transferencia::Transferir(centro.Pedir(Direccion::Exportar));
  std::vector<std::string> esperados(anteriores.begin() + 1, anteriores.end());
  const std::vector<Entrada> entradas = transferencia::LeerCopias(centro.almacen);
  ASSERT_EQ(entradas.size(), 20u);
  EXPECT_TRUE(entradas[0].registro);
  std::vector<std::string> nombres = Nombres(centro.almacen);
  EXPECT_EQ(nombres.size(), 22u);
  EXPECT_FALSE(fs::exists(centro.almacen / anteriores[0]));
  EXPECT_TRUE(fs::exists(centro.almacen / anteriores[1]));
  EXPECT_EQ(ReadBytes(centro.almacen / "notas de la secretaria.txt"), "no tocar");
  EXPECT_TRUE(fs::is_directory(centro.almacen / "mis copias"));
}

TEST(Copias, TwoTransfersInOneMomentTakeTwoEntries) {
  const Centro centro;
  for (int i = 0; i < 5; ++i) transferencia::Transferir(centro.Pedir(Direccion::Importar));
  const std::vector<Entrada> entradas = transferencia::LeerCopias(centro.almacen);
  ASSERT_EQ(entradas.size(), 5u);
  for (const Entrada& entrada : entradas) EXPECT_TRUE(entrada.registro) << entrada.problema;
}

// What is in the store and is not what Pontexa wrote is reported, never
// trusted: a missing or damaged index, a kept copy named outside its entry.
TEST(Copias, DamagedEntriesAreReportedWithTheirReason) {
  const TempFolder tmp;
  const fs::path almacen = tmp / "copias";
  transferencia::Registro registro;
  registro.fecha = "2026-01-01T00:00:00Z";
  registro.direccion = "importar";
  registro.archivo = tmp / "a\tb\nc\\d.xml";
  registro.carpeta = tmp / "QORDA";
  registro.resultado = "correcto";
  registro.archivos.push_back({"", registro.archivo, true, "antes/a.xml", 3, std::string(64, 'a'), true, 4,
                               std::string(64, 'b')});
  const std::string bueno = transferencia::EscribirIndice(registro);
  // What goes in comes out, whatever the path holds.
  const transferencia::Registro leido = transferencia::LeerIndice(bueno);
  EXPECT_EQ(leido.archivo, registro.archivo);
  EXPECT_EQ(leido.archivos[0].sha256Despues, std::string(64, 'b'));

  struct Caso {
    const char* nombre;
    std::string indice;  // nothing: no index
    const char* problema;
  };
  std::string fuera = bueno;
  fuera.replace(fuera.find("antes/a.xml"), 11, "antes/../../x");
  std::string otraTabla = bueno;
  otraTabla.replace(otraTabla.find("sustituido\t-"), 12, "sustituido\tsoluc");
  const std::vector<Caso> casos = {
      {"2026-01-01_000001.000Z_importar", "", "no tiene índice"},
      {"2026-01-01_000002.000Z_importar", "hola\n", "no es un índice de copia de Pontexa"},
      {"2026-01-01_000003.000Z_importar", bueno.substr(0, bueno.size() - 1), "índice dañado: la última línea está cortada"},
      {"2026-01-01_000004.000Z_importar", fuera, "no es una copia de esta entrada"},
      {"2026-01-01_000005.000Z_importar", otraTabla, "no es el nombre de una tabla"},
      {"2026-01-01_000006.000Z_importar", std::string(transferencia::kPrimeraLineaDelIndice) + "\nfecha\tx\n",
       "le falta la fecha, la dirección o el resultado"},
      {"2026-01-01_000007.000Z_importar", bueno, nullptr},
  };
  for (const Caso& caso : casos) {
    fs::create_directories(almacen / caso.nombre);
    if (!caso.indice.empty()) WriteBytes(almacen / caso.nombre / "indice.txt", caso.indice);
  }
  fs::create_directories(almacen / "2026-01-01_000009.000Z_otra cosa");
  const std::vector<Entrada> entradas = transferencia::LeerCopias(almacen);
  ASSERT_EQ(entradas.size(), casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& caso = casos[casos.size() - 1 - i];  // newest first
    SCOPED_TRACE(caso.nombre);
    EXPECT_EQ(entradas[i].carpeta, almacen / caso.nombre);
    if (caso.problema == nullptr) {
      EXPECT_TRUE(entradas[i].registro);
    } else {
      EXPECT_FALSE(entradas[i].registro);
      EXPECT_NE(entradas[i].problema.find(caso.problema), std::string::npos) << entradas[i].problema;
    }
  }
}

TEST(Copias, AKeptReportIsTakenAsJsonOnlyWhenWellFormed) {
  for (const char* bueno : {"{}", "[]", "{\"a\": [1, -2.5e3, true, null, \"x\\u00e9\\n\"]}", " {\"b\": {}} \n"}) {
    EXPECT_TRUE(transferencia::EsJsonValido(bueno)) << bueno;
  }
  for (const char* malo : {"", "{", "{\"a\" 1}", "[1,]", "{\"a\": 01}", "\"\x01\"", "[] []", "{'a': 1}", "[\"\\x\"]"}) {
    EXPECT_FALSE(transferencia::EsJsonValido(malo)) << malo;
  }
  EXPECT_FALSE(transferencia::EsJsonValido(std::string(10000, '[') + std::string(10000, ']')));
}

}  // namespace
}  // namespace pontexa::test_support
