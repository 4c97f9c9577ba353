// The import writes only the time-tables section, so a file that went
// through it exports to exactly the tables the original gives.

#include <gtest/gtest.h>

#include <filesystem>

#include "import/importador.h"
#include "saga/document.h"
#include "support/sin_servicio.h"
#include "support/temp_folder.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

// Creates the folder first, then loads the document and exports its tables there with ',' as the
// decimal separator.
void Exportar(const fs::path& archivo, const fs::path& carpeta) {
  fs::create_directories(carpeta);
  const saga::Document documento = saga::Document::Load(archivo);
  test_support::Exportar(documento, carpeta, text::RegionalSettings{','});
}

// First the original is exported to "antes". A copy is exported to "qorda", given the example
// DIASHORAST and SOLUC, and imported. It is then exported again to "despues", and the two exports
// are compared.
TEST(ImportReexportar, ImportedFileExportsTheSameTablesAsTheOriginal) {
  TempFolder tmp;
  const fs::path original = SourceDir() / "ejemplos/saga/instituto.xml";
  Exportar(original, tmp / "antes");

  const fs::path importado = tmp / "instituto.xml";
  fs::copy_file(original, importado);
  Exportar(importado, tmp / "qorda");
  for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
    fs::copy_file(SourceDir() / "ejemplos/qorda" / tabla, tmp / "qorda" / tabla, fs::copy_options::overwrite_existing);
  }
  const importacion::ResumenImportacion resumen =
      transferencia::Transferir({.direccion = transferencia::Direccion::Importar,
                                 .archivo = importado,
                                 .carpeta = tmp / "qorda",
                                 .ajustes = text::RegionalSettings{','}})
          .seccion;
  // The import must have made inputs and changed the file, so the equal tables below are not the
  // trivial outcome of an untouched copy.
  ASSERT_GT(resumen.entradas, 0u);
  ASSERT_NE(ReadBytes(importado), ReadBytes(original));

  Exportar(importado, tmp / "despues");
  // SOLUC is not compared, since it comes from the example tables rather than from the document.
  // DIASHORAST is compared even though it was overwritten before the import.
  for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"}) {
    const std::string dbf = std::string(tabla) + ".DBF";
    EXPECT_EQ(ReadBytes(tmp / "despues" / dbf), ReadBytes(tmp / "antes" / dbf)) << tabla;
  }
}

}  // namespace
}  // namespace pontexa::test_support
