// The groups, members and activities sections: the rows of GRUPOST, PROFT and
// ASIGNOMT whose code some row of SOLUC carries (placed or not), in the record
// order of those tables. Each subject used becomes activity a1, a2, ... and
// fills the two working lists the inputs need. What the section names is noted
// (code and SAGA id), so the transfer can tell tables of another school.
//
// SOLUC is walked once to gather the codes it uses; each table row is then
// tested against that set, which answers what a walk of SOLUC per row answers.

#include <string>
#include <vector>

#include "import/detail/importador_core.h"
#include "tables/text_index.h"

namespace pontexa::importacion {

namespace {

struct CodigosUsados {
  tables::TextIndex grupos, profesores, asignaturas;
};

CodigosUsados ReunirCodigos(tables::Table& soluc) {
  const tables::Field codGrupo = soluc.FieldByName("CODGRUPO");
  const tables::Field prof = soluc.FieldByName("PROF");
  const tables::Field asig = soluc.FieldByName("ASIG");
  CodigosUsados usados;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    usados.grupos.Number(codGrupo.AsString());
    usados.profesores.Number(prof.AsString());
    usados.asignaturas.Number(asig.AsString());
  }
  return usados;
}

}  // namespace

void Importador::EscribirGruposMiembrosActividades() {
  const CodigosUsados usados = ReunirCodigos(wwTableSoluc);

  // A used group or teacher: one element whose id is the row's IDSAGA.
  auto escribirUsados = [this](tables::Table& tabla, const tables::TextIndex& codigos,
                               std::string_view seccion, std::string_view elemento,
                               std::vector<Nombrado>& nombrados) {
    seccion_.Open(seccion);
    const tables::Field abrev = tabla.FieldByName("ABREV");
    const tables::Field idSaga = tabla.FieldByName("IDSAGA");
    nombrados.clear();
    for (tabla.First(); !tabla.Eof(); tabla.Next()) {
      std::string codigo = abrev.AsString();
      if (!codigos.Find(codigo)) continue;
      std::string id = idSaga.AsString();
      seccion_.Open(elemento);
      seccion_.Attribute("id", id);
      seccion_.Close();
      nombrados.push_back({std::move(codigo), std::move(id)});
    }
    seccion_.Close();
    InformarProgreso(seccion, nombrados.size(), nombrados.size());
    return nombrados.size();
  };
  resumen_.grupos = escribirUsados(wwTableGrupos, usados.grupos, "groups", "group", nombrados_.grupos);
  resumen_.miembros = escribirUsados(wwTableProfesor, usados.profesores, "members", "member", nombrados_.profesores);

  ListaActividades.clear();
  ListaAsignaturas.clear();
  nombrados_.asignaturas.clear();
  seccion_.Open("activities");
  tables::Table& asignaturas = wwTableNomAsg;
  const tables::Field cod = asignaturas.FieldByName("COD");
  const tables::Field nombre = asignaturas.FieldByName("NOMBRE");
  const tables::Field idSaga = asignaturas.FieldByName("IDSAGA");
  for (asignaturas.First(); !asignaturas.Eof(); asignaturas.Next()) {
    std::string codigo = cod.AsString();
    if (!usados.asignaturas.Find(codigo)) continue;
    const std::string id = "a" + text::FormatInteger(static_cast<std::int64_t>(ListaActividades.size()) + 1);
    seccion_.Open("activity");
    seccion_.Attribute("id", id);
    ListaActividades.push_back(id);
    seccion_.Attribute("name", nombre.AsString());
    std::string clave = idSaga.AsString();
    seccion_.Attribute("subject", clave);
    nombrados_.asignaturas.push_back({std::move(codigo), clave});
    ListaAsignaturas.push_back(std::move(clave));
    seccion_.Close();
  }
  seccion_.Close();  // activities
  resumen_.actividades = ListaActividades.size();
  InformarProgreso("activities", resumen_.actividades, resumen_.actividades);
}

}  // namespace pontexa::importacion
