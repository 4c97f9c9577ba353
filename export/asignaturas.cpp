/*
 * Builds the ASIGNOMT table, one record per /document/subjects/subject element in document order.
 * Each record holds a code from CodigoUnico, the name cut to ten characters for CODLARGO, the
 * name, the SAGA id and the hours. Each record's IDSAGA, COD and HORAS are also noted in
 * `asignaturas_`, where the ASIGT step looks subjects up by id; that step refuses to run until
 * this one has. Per-element checks run only while someone observes.
 */
#include <vector>

#include "export/detail/codigos.h"
#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"
#include "text/clipper.h"

namespace pontexa::exportacion {
namespace {
// Written as HORAS when the element gives no hours or an empty value.
constexpr std::string_view kHorasPorDefecto = "4";
constexpr std::int32_t kLargoCodigoLargo = 10;
}  // namespace

void Exportador::ExportarAsignaturas() {
  const tables::TableLayout& layout = intercambio::kAsignomt;
  tables::DbfWriter tabla(layout);
  const std::size_t cod = tabla.FieldIndex("COD"), codLargo = tabla.FieldIndex("CODLARGO"),
                    nombreCampo = tabla.FieldIndex("NOMBRE"), idSaga = tabla.FieldIndex("IDSAGA"),
                    horasCampo = tabla.FieldIndex("HORAS");
  ListaCodigos codigos = ListaCodigos::Asignaturas();
  const std::vector<saga::Element> asignaturas = documento_.ElementsAlong("/document/subjects/subject");
  Empezar(layout, tabla, asignaturas.size());
  // The noted order matters: the ASIGT step reads IDSAGA as field 0, COD as field 1 and HORAS as
  // field 2.
  asignaturas_.emplace(tabla, std::initializer_list<std::string_view>{"IDSAGA", "COD", "HORAS"}, asignaturas.size());
  InformarProgreso(layout.name, 0, asignaturas.size());
  // Sized to nothing when nobody observes, since `vistos` is used only by RevisarElemento, which
  // then never runs.
  IdsVistos vistos(Observando() ? asignaturas.size() : 0);
  for (std::size_t i = 0; i < asignaturas.size(); ++i) {
    const saga::Element& asignatura = asignaturas[i];
    const std::string id = Id(asignatura, [&] { return Posicion{"subject", i + 1}; });
    if (Observando()) RevisarElemento(layout.name, asignatura, {"subject", i + 1}, id, vistos);
    const std::string nombre = AtributoRecortado(asignatura, "name");
    // `hours` counts only on an element with more than two attributes.
    const std::string leidas = asignatura.AttributeCount() > 2 ? AtributoRecortado(asignatura, "hours") : std::string();
    const std::string horas = leidas.empty() ? std::string(kHorasPorDefecto) : leidas;

    const std::string codigo = CodigoUnico(codigos, layout.name, id, nombre, CodigoAsignatura(nombre));

    tabla.Append();
    tabla.SetString(cod, codigo);
    // Example: the name "Lengua Castellana" gives CODLARGO "Lengua Cas", its first ten characters.
    tabla.SetString(codLargo, Clipper::LeftStr(nombre, kLargoCodigoLargo));
    tabla.SetString(nombreCampo, nombre);
    tabla.SetString(idSaga, id);
    tabla.SetString(horasCampo, horas);
    asignaturas_->Anotar(tabla);
    tabla.Post();
    InformarProgreso(layout.name, i + 1, asignaturas.size());
  }
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
