// What a real transfer tells just before it replaces anything (where a copy
// of the old tables or SAGA file is to be made), and what the result says
// was replaced.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/utf8_path.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Modo;

// Records what it is told, and what the files held at that moment.
class Guardian final : public transferencia::AntesDeSustituir {
 public:
  explicit Guardian(const CentroResuelto& centro) : centro_(centro) {}

  std::vector<transferencia::TablaQueSeSustituye> tablas;
  std::vector<fs::path> archivos;
  std::map<std::string, std::string> tablasEntonces;
  std::string sagaEntonces;
  bool falla = false;

  std::optional<fs::path> Tablas(const transferencia::Peticion&,
                                 const std::vector<transferencia::TablaQueSeSustituye>& nuevas) override {
    tablas = nuevas;
    return Anotar();
  }
  std::optional<fs::path> Archivo(const transferencia::Peticion&, const fs::path& archivo) override {
    archivos.push_back(archivo);
    return Anotar();
  }

 private:
  std::optional<fs::path> Anotar() {
    // The tables as a reader sees them: the new ones wait aside, hidden.
    tablasEntonces = centro_.Tablas();
    std::erase_if(tablasEntonces, [](const auto& tabla) { return tabla.first.starts_with("."); });
    sagaEntonces = ReadBytes(centro_.Saga());
    if (falla) throw pontexa::Error("No se puede guardar la copia: disco lleno");
    return centro_ / "copias" / "1";
  }
  const CentroResuelto& centro_;
};

TEST(AntesDeSustituir, TheExportTellsTheSixTablesWhileTheOldOnesStillStand) {
  const CentroResuelto centro;
  fs::remove(centro.Carpeta() / "AULAT.DBF");
  const auto antes = centro.Tablas();
  Guardian guardian(centro);
  transferencia::Peticion peticion = centro.Pedir(Direccion::Exportar);
  peticion.antesDeSustituir = &guardian;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  EXPECT_EQ(guardian.tablasEntonces, antes);
  ASSERT_EQ(guardian.tablas.size(), 6u);
  std::vector<fs::path> sustituidos;
  for (const auto& tabla : guardian.tablas) {
    EXPECT_EQ(tabla.archivo, centro.Carpeta() / (tabla.tabla + ".DBF"));
    EXPECT_EQ(tabla.existe, tabla.tabla != "AULAT") << tabla.tabla;
    sustituidos.push_back(tabla.archivo);
  }
  EXPECT_EQ(guardian.tablas.front().tabla, "ASIGNOMT");
  EXPECT_TRUE(guardian.archivos.empty());
  EXPECT_EQ(resultado.sustituidos, sustituidos);
  EXPECT_EQ(resultado.copia, centro / "copias" / "1");
  EXPECT_NE(centro.Tablas(), antes);
}

TEST(AntesDeSustituir, TheImportTellsTheSagaFileWhileItIsStillTheOld) {
  const CentroResuelto centro;
  const std::string antes = ReadBytes(centro.Saga());
  Guardian guardian(centro);
  transferencia::Peticion peticion = centro.Pedir(Direccion::Importar);
  peticion.antesDeSustituir = &guardian;
  const transferencia::Resultado resultado = transferencia::Transferir(peticion);

  EXPECT_EQ(guardian.archivos, (std::vector<fs::path>{centro.Saga()}));
  EXPECT_EQ(guardian.sagaEntonces, antes);
  EXPECT_TRUE(guardian.tablas.empty());
  EXPECT_EQ(resultado.sustituidos, (std::vector<fs::path>{centro.Saga()}));
  EXPECT_EQ(resultado.copia, centro / "copias" / "1");
  EXPECT_NE(ReadBytes(centro.Saga()), antes);
}

// A copy that cannot be made stops the transfer with nothing replaced.
TEST(AntesDeSustituir, AFailureThereStopsTheTransferBeforeAnythingIsReplaced) {
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    const CentroResuelto centro;
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());
    Guardian guardian(centro);
    guardian.falla = true;
    transferencia::Peticion peticion = centro.Pedir(direccion);
    peticion.antesDeSustituir = &guardian;
    try {
      transferencia::Transferir(peticion);
      ADD_FAILURE() << "the transfer went on";
    } catch (const pontexa::Error& error) {
      EXPECT_STREQ(error.what(), "No se puede guardar la copia: disco lleno. No se ha cambiado nada.");
    }
    EXPECT_EQ(centro.Tablas(), tablas);
    EXPECT_EQ(ReadBytes(centro.Saga()), saga);
    // Nothing of the run left beside the tables or the file.
    std::vector<std::string> sobrantes;
    for (const auto& entrada : fs::directory_iterator(centro.Saga().parent_path())) {
      sobrantes.push_back(platform::Utf8(entrada.path().filename()));
    }
    EXPECT_EQ(sobrantes.size(), 2u) << ::testing::PrintToString(sobrantes);  // the file and QORDA
  }
}

TEST(AntesDeSustituir, ADryRunNeverTellsIt) {
  const CentroResuelto centro;
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    Guardian guardian(centro);
    Oidos oidos;
    transferencia::Peticion peticion = centro.Pedir(direccion, Modo::Comprobar);
    peticion.antesDeSustituir = &guardian;
    peticion.observador = &oidos;
    const transferencia::Resultado resultado = transferencia::Transferir(peticion);
    EXPECT_TRUE(resultado.completa);
    EXPECT_TRUE(guardian.tablas.empty() && guardian.archivos.empty());
    EXPECT_TRUE(resultado.sustituidos.empty());
    EXPECT_FALSE(resultado.copia);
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
