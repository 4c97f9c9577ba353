// What ASIGT's step tells of each assigned teacher: only the last one gives
// CPROF, so a teacher found too early and one missing at any place are told
// apart, each with its own kind and message.

#include "export/detail/avisos_asignaciones.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "saga/document.h"

namespace pontexa::exportacion {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

struct Caso {
  const char* situacion;
  bool encontrado, ultimo, otroAntes;
  const char* tipo;     // nullptr: nothing to tell
  const char* mensaje;  // after kQuien
};

// The teacher 'T\xF1' (Windows-1252) of the subject 'S1' of group 'G1', for record 7.
constexpr const char* kQuien = "El profesor 'Tñ' de la asignatura 'S1' del grupo 'G1' (línea 3) ";
constexpr const char* kNoCuenta = "no está en PROFT; no es el último asignado, así que no cuenta";

const std::vector<Caso> kCasos = {
    {"el último, encontrado", true, true, false, nullptr, ""},
    {"el último, encontrado tras otro", true, true, true, nullptr, ""},
    {"encontrado antes del último", true, false, false, "profesor_descartado",
     "está en PROFT pero no cuenta: el registro 7 de ASIGT lleva solo el último profesor asignado"},
    {"sin encontrar antes del último", false, false, false, "profesor_desconocido", kNoCuenta},
    {"sin encontrar antes del último, tras otro", false, false, true, "profesor_desconocido", kNoCuenta},
    {"el último, sin encontrar tras otro", false, true, true, "ultimo_profesor_desconocido",
     "no está en PROFT: es el último asignado y deja CPROF vacío en el registro 7 de ASIGT aunque otro anterior sí "
     "estaba"},
    {"el último, sin encontrar ninguno", false, true, false, "profesor_desconocido",
     "no está en PROFT: el registro 7 de ASIGT lleva CPROF vacío"},
};

TEST(AvisoDeProfesor, SoloCuentaElUltimoYCadaCasoTieneSuTipoYSuMensaje) {
  const saga::Document documento = saga::Document::Parse(
      "<document>\n<x>\n<assigned-teacher id=\"T\xC3\xB1\"/>\n</x>\n</document>\n", "prueba.xml");
  const saga::Element docente = documento.ElementsAlong("/document/x/assigned-teacher").at(0);
  const AsignadaEnCurso asignada{"G1", "S1", 7};
  for (const Caso& caso : kCasos) {
    const ProfesorBuscado buscado{"T\xF1", docente, caso.encontrado, caso.ultimo, caso.otroAntes};
    const std::optional<Aviso> aviso = AvisoDeProfesor(asignada, buscado);
    // The kind is known before the case is built: past its examples, a case
    // only counted costs nothing.
    const std::optional<std::string_view> tipo = TipoDeAvisoDeProfesor(buscado);
    if (!caso.tipo) {
      EXPECT_FALSE(aviso) << caso.situacion;
      EXPECT_FALSE(tipo) << caso.situacion;
      continue;
    }
    ASSERT_TRUE(aviso) << caso.situacion;
    EXPECT_EQ(aviso->tipo, caso.tipo) << caso.situacion;
    EXPECT_EQ(tipo, caso.tipo) << caso.situacion;
    EXPECT_EQ(aviso->Mensaje(), std::string(kQuien) + caso.mensaje) << caso.situacion;
    std::vector<std::pair<std::string, std::string>> datos;
    for (const Dato& dato : aviso->datos) datos.emplace_back(dato.clave, dato.valor);
    EXPECT_THAT(datos, ElementsAre(Pair("profesor", "Tñ"), Pair("grupo", "G1"), Pair("asignatura", "S1"),
                                   Pair("registro", "7"), Pair("linea", "3")))
        << caso.situacion;
  }
}

}  // namespace
}  // namespace pontexa::exportacion
