#include <vector>

#include "export/detail/codigos.h"
#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"

namespace pontexa::exportacion {

void Exportador::ExportarGrupos() {
  const tables::TableLayout& layout = intercambio::kGrupost;
  tables::DbfWriter tabla(layout);
  const std::size_t abrev = tabla.FieldIndex("ABREV"), turnoCampo = tabla.FieldIndex("TURNO"),
                    nivel = tabla.FieldIndex("NIVEL"), curso = tabla.FieldIndex("CURSO"),
                    letra = tabla.FieldIndex("GRUPO"), idSaga = tabla.FieldIndex("IDSAGA"),
                    descrip = tabla.FieldIndex("DESCRIP");
  ListaCodigos codigos = ListaCodigos::Grupos();
  const std::vector<saga::Element> grupos = documento_.ElementsAlong("/document/groups/group");
  Empezar(layout, tabla, grupos.size());
  grupos_.emplace(tabla, std::initializer_list<std::string_view>{"IDSAGA", "ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"},
                  grupos.size());
  InformarProgreso(layout.name, 0, grupos.size());
  IdsVistos vistos(Observando() ? grupos.size() : 0);
  for (std::size_t i = 0; i < grupos.size(); ++i) {
    const saga::Element& grupo = grupos[i];
    const std::string id = Id(grupo, [&] { return Posicion{"group", i + 1}; });
    if (Observando()) RevisarElemento(layout.name, grupo, {"group", i + 1}, id, vistos);
    const std::string nombre = AtributoRecortado(grupo, "name");
    const std::string turno = TurnoDeRegimen(AtributoRecortado(grupo, "regim"));
    const std::string descripcion = DescripcionGrupo(nombre, PrimerHijoRecortado(grupo));
    // The code works on the uncut level; the table keeps 5 characters of it.
    const PartesGrupo partes = DividirNombreGrupo(nombre);
    const std::string codigo = CodigoUnico(codigos, layout.name, id, nombre, partes.base);

    tabla.Append();
    tabla.SetString(abrev, codigo);
    tabla.SetString(turnoCampo, turno);
    tabla.SetString(nivel, partes.nivel);
    tabla.SetString(curso, partes.curso);
    tabla.SetString(letra, partes.grupo);
    tabla.SetString(idSaga, id);
    tabla.SetString(descrip, descripcion);
    grupos_->Anotar(tabla);
    tabla.Post();
    InformarProgreso(layout.name, i + 1, grupos.size());
  }
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
