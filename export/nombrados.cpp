#include <vector>

#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"

namespace pontexa::exportacion {

void Exportador::ExportarNombrados(const tables::TableLayout& layout, std::string_view ruta,
                                   std::string_view elemento, ListaCodigos codigos,
                                   std::string (*codigoDe)(std::string_view nombre),
                                   std::optional<TablaAnotada>* anotada) {
  tables::DbfWriter tabla(layout);
  const std::size_t abrev = tabla.FieldIndex("ABREV"), nombreCampo = tabla.FieldIndex("NOMBRE"),
                    idSaga = tabla.FieldIndex("IDSAGA");
  const std::vector<saga::Element> elementos = documento_.ElementsAlong(ruta);
  Empezar(layout, tabla, elementos.size());
  if (anotada) anotada->emplace(tabla, std::initializer_list<std::string_view>{"IDSAGA", "ABREV"}, elementos.size());
  InformarProgreso(layout.name, 0, elementos.size());
  IdsVistos vistos(Observando() ? elementos.size() : 0);
  for (std::size_t i = 0; i < elementos.size(); ++i) {
    const saga::Element& actual = elementos[i];
    const std::string id = Id(actual, [&] { return Posicion{elemento, i + 1}; });
    if (Observando()) RevisarElemento(layout.name, actual, {elemento, i + 1}, id, vistos);
    const std::string nombre = PrimerHijoRecortado(actual);
    const std::string codigo = CodigoUnico(codigos, layout.name, id, nombre, codigoDe(nombre));

    tabla.Append();
    tabla.SetString(abrev, codigo);
    tabla.SetString(nombreCampo, nombre);
    tabla.SetString(idSaga, id);
    if (anotada) (*anotada)->Anotar(tabla);
    tabla.Post();
    InformarProgreso(layout.name, i + 1, elementos.size());
  }
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
