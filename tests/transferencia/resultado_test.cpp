// What a real transfer's result tells its front ends: what it replaced, and
// the copy it kept of it (the entry, its number, each file kept), so that
// nobody has to read the store back to learn what the service just wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/utf8_path.h"
#include "transferencia/copias.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Modo;

TEST(ResultadoConCopia, TheExportNamesTheSixTablesAndWhatItKeptOfEach) {
  const CentroResuelto centro;
  fs::remove(centro.Carpeta() / "AULAT.DBF");
  const auto antes = centro.Tablas();
  transferencia::Peticion peticion = centro.Pedir(Direccion::Exportar);
  peticion.copias = centro / "copias";
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  std::vector<fs::path> sustituidos;
  for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"}) {
    sustituidos.push_back(centro.Carpeta() / (std::string(tabla) + ".DBF"));
  }
  EXPECT_EQ(resultado.sustituidos, sustituidos);
  ASSERT_TRUE(resultado.copia);
  const transferencia::CopiaGuardada& copia = *resultado.copia;
  EXPECT_EQ(copia.carpeta.parent_path(), centro / "copias");
  EXPECT_EQ(copia.numero, 1u);
  EXPECT_TRUE(copia.problema.empty());
  ASSERT_EQ(copia.archivos.size(), 6u);
  for (const transferencia::ArchivoCopiado& archivo : copia.archivos) {
    SCOPED_TRACE(archivo.tabla);
    EXPECT_EQ(archivo.ruta, centro.Carpeta() / (archivo.tabla + ".DBF"));
    EXPECT_EQ(archivo.existia, archivo.tabla != "AULAT");
    if (archivo.existia) {
      EXPECT_EQ(ReadBytes(transferencia::RutaDeLaCopia(copia.carpeta, archivo)), antes.at(archivo.tabla + ".DBF"));
    }
  }
  EXPECT_NE(centro.Tablas(), antes);
}

TEST(ResultadoConCopia, TheImportNamesTheSagaFileAndItsCopy) {
  const CentroResuelto centro;
  const std::string antes = ReadBytes(centro.Saga());
  transferencia::Peticion peticion = centro.Pedir(Direccion::Importar);
  peticion.copias = centro / "copias";
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  EXPECT_EQ(resultado.sustituidos, (std::vector<fs::path>{centro.Saga()}));
  ASSERT_TRUE(resultado.copia);
  ASSERT_EQ(resultado.copia->archivos.size(), 1u);
  const transferencia::ArchivoCopiado& archivo = resultado.copia->archivos[0];
  EXPECT_EQ(archivo.ruta, centro.Saga());
  EXPECT_EQ(ReadBytes(transferencia::RutaDeLaCopia(resultado.copia->carpeta, archivo)), antes);
  EXPECT_NE(ReadBytes(centro.Saga()), antes);
}

TEST(ResultadoConCopia, ADryRunKeepsNoCopy) {
  const CentroResuelto centro;
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    Oidos oidos;
    transferencia::Peticion peticion = centro.Pedir(direccion, Modo::Comprobar);
    peticion.observador = &oidos;
    peticion.copias = centro / "copias";
    const transferencia::Resultado resultado = transferencia::Transferir(peticion);
    EXPECT_TRUE(resultado.completa);
    EXPECT_TRUE(resultado.sustituidos.empty());
    EXPECT_FALSE(resultado.copia);
    EXPECT_FALSE(fs::exists(centro / "copias"));
  }
}

// Progress: each table of the export is told as it is written, in order.
TEST(Progreso, TheExportTellsEachTableInOrder) {
  const CentroResuelto centro;
  std::vector<std::string> pasos;
  transferencia::Peticion peticion = centro.Pedir(Direccion::Exportar);
  peticion.progreso = [&](std::string_view paso, std::size_t, std::size_t) {
    if (pasos.empty() || pasos.back() != paso) pasos.emplace_back(paso);
  };
  transferencia::Transferir(peticion);
  EXPECT_EQ(pasos, (std::vector<std::string>{"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"}));
}

}  // namespace
}  // namespace pontexa::test_support
