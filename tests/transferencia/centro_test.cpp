// Tables of another school: an import whose section would name nothing the
// SAGA file knows is refused; one that names some unknown ids says which.

#include <gtest/gtest.h>

#include <string>

#include "../import/carpeta_mirvane.h"
#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/utf8_path.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Modo;

// Another school's file: its own subjects, teachers and groups.
constexpr std::string_view kOtroCentro =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<document>\n"
    "  <subjects><subject id=\"X-1001\" name=\"Latín\"/></subjects>\n"
    "  <teachers><teacher id=\"X-P01\">Eva Gil</teacher></teachers>\n"
    "  <groups><group id=\"X-G01\" name=\"BAC 1A\"/></groups>\n"
    "  <time-tables><time-table id=\"tt1\" name=\"el de antes\"/></time-tables>\n"
    "</document>\n";

TEST(OtroCentro, AnImportThatWouldNameNothingOfTheFileIsRefusedAndTheFileKept) {
  const CentroResuelto centro;
  WriteBytes(centro.Saga(), kOtroCentro);
  const std::string mensaje =
      "Las tablas de la carpeta de intercambio '" + platform::Utf8(centro.Carpeta()) +
      "' no son del centro del archivo de SAGA '" + platform::Utf8(centro.Saga()) +
      "': ninguno de los grupos, profesores y asignaturas que escribiría la importación (69) está en él. Elija el "
      "archivo de SAGA del que se exportaron esas tablas";
  try {
    transferencia::Transferir(centro.Pedir(Direccion::Importar));
    ADD_FAILURE() << "the import went on";
  } catch (const pontexa::Error& error) {
    EXPECT_EQ(error.what(), mensaje + ". No se ha cambiado nada.");
  }
  EXPECT_EQ(ReadBytes(centro.Saga()), kOtroCentro);

  Oidos oidos;
  transferencia::Peticion comprobar = centro.Pedir(Direccion::Importar, Modo::Comprobar);
  comprobar.observador = &oidos;
  const transferencia::Resultado resultado = transferencia::Transferir(comprobar);
  EXPECT_EQ(oidos.errores, (std::vector<Oido>{{"tablas_de_otro_centro", mensaje}}));
  EXPECT_EQ(resultado.errores, 1u);
  EXPECT_EQ(ReadBytes(centro.Saga()), kOtroCentro);
}

TEST(OtroCentro, IdsTheFileLacksAreNamedOneByOneAndTheImportGoesOn) {
  const CentroResuelto centro;
  // After the export, SAGA renamed one teacher and dropped one group.
  std::string xml = ReadBytes(centro.Saga());
  xml.replace(xml.find("<teacher id=\"P05\">"), 18, "<teacher id=\"P05b\">");
  const std::size_t grupo = xml.find("<group id=\"G02\"");
  ASSERT_NE(grupo, std::string::npos);
  xml.replace(grupo, 15, "<group id=\"G02-baja\"");
  WriteBytes(centro.Saga(), xml);

  for (const Modo modo : {Modo::Comprobar, Modo::Real}) {
    SCOPED_TRACE(modo == Modo::Real ? "real" : "comprobar");
    Oidos oidos;
    transferencia::Peticion peticion = centro.Pedir(Direccion::Importar, modo);
    peticion.observador = &oidos;
    const transferencia::Resultado resultado = transferencia::Transferir(peticion);
    EXPECT_EQ(resultado.errores, 0u);
    const std::string archivo = "', que no está en el archivo '" + platform::Utf8(centro.Saga()) +
                                "': la importación lo escribe igualmente";
    EXPECT_EQ(oidos.Avisos("id_no_en_archivo"),
              (std::vector<std::string>{"El grupo 'ESO1B' de GRUPOST tiene el id de SAGA 'G02" + archivo,
                                        "El profesor 'ACG1' de PROFT tiene el id de SAGA 'P05" + archivo}));
  }
  EXPECT_NE(ReadBytes(centro.Saga()).find("<member id=\"P05\"/>"), std::string::npos);
}

// Nothing placed, so nothing of the school's timetable to lose: the section
// is written, and what it names that the file lacks is told.
TEST(OtroCentro, WithoutPlacedSessionsNothingIsRefused) {
  CarpetaMirvane mirvane;
  mirvane.Grupos({{"1A", "g1"}});
  mirvane.Profesores({{"PG", "p1"}});
  mirvane.Asignaturas({{"MAT", "Matematicas", "s1"}});
  mirvane.Soluc({{"1A", "PG", "MAT", "0", "0", "1", ""}});
  const fs::path saga = mirvane.Saga("<document><subjects/></document>");
  Oidos oidos;
  const transferencia::Resultado resultado = transferencia::Transferir({.direccion = Direccion::Importar,
                                                                        .archivo = saga,
                                                                        .carpeta = mirvane.Carpeta(),
                                                                        .ajustes = {','},
                                                                        .observador = &oidos});
  EXPECT_EQ(resultado.seccion.sinColocar, 1u);
  EXPECT_EQ(oidos.Avisos("id_no_en_archivo").size(), 3u);
  EXPECT_NE(ReadBytes(saga).find("<time-tables>"), std::string::npos);
}

}  // namespace
}  // namespace pontexa::test_support
