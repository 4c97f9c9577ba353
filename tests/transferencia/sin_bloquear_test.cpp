// A dry run holds nothing a real transfer needs: while it reads the tables,
// another program (or a real transfer) opens each of them for itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../import/carpeta_mirvane.h"
#include "tables/table.h"
#include "transferencia/transferencia.h"

namespace pontexa::test_support {
namespace {

// At the first warning, which the import's dry run gives while its tables
// are open, each table is opened for this observer alone.
class AbreLasTablas final : public Observador {
 public:
  explicit AbreLasTablas(std::filesystem::path carpeta) : carpeta_(std::move(carpeta)) {}
  std::vector<std::string> fallos;
  bool probado = false;

  void Avisar(Aviso) override {
    if (probado) return;
    probado = true;
    for (const char* nombre : {"DIASHORAST", "GRUPOST", "SOLUC", "PROFT", "ASIGNOMT", "AULAT"}) {
      try {
        tables::Table tabla(carpeta_, nombre, text::RegionalSettings{','});
        tabla.Open();
      } catch (const pontexa::Error& error) {
        fallos.push_back(error.what());
      }
    }
  }
  bool Fallar(Aviso) override { return true; }

 private:
  std::filesystem::path carpeta_;
};

TEST(SinBloquear, TheImportsDryRunLetsOthersOpenTheTablesWhileItReads) {
  CarpetaMirvane mirvane;
  mirvane.Grupos({{"1A", "g1"}});
  mirvane.Profesores({{"PG", "p1"}});
  mirvane.Aulas({{"A1", "r1"}});
  mirvane.Asignaturas({{"MAT", "Matematicas", "s1"}});
  // Room B7 is in no table: a warning while SOLUC is read.
  mirvane.Soluc({{"1A", "PG", "MAT", "1", "1", "1", "B7"}});
  const std::filesystem::path saga = mirvane.Saga(
      "<document><subjects><subject id=\"s1\"/></subjects><teachers><teacher id=\"p1\">P</teacher></teachers>"
      "<groups><group id=\"g1\"/></groups></document>");
  AbreLasTablas otro(mirvane.Carpeta());
  const transferencia::Resultado resultado = transferencia::Transferir({.direccion = transferencia::Direccion::Importar,
                                                                        .modo = transferencia::Modo::Comprobar,
                                                                        .archivo = saga,
                                                                        .carpeta = mirvane.Carpeta(),
                                                                        .ajustes = {','},
                                                                        .observador = &otro});
  ASSERT_TRUE(otro.probado);
  EXPECT_TRUE(otro.fallos.empty()) << otro.fallos.front();
  EXPECT_TRUE(resultado.completa);
}

}  // namespace
}  // namespace pontexa::test_support
