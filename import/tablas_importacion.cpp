// Opening the six tables the import reads, each checked for every field the
// import will ask of it, so a table Mirvane wrote without one of them stops
// the import before anything is built.

#include <filesystem>
#include <new>
#include <string_view>

#include "import/detail/importador_core.h"
#include "intercambio/sin_memoria.h"
#include "tables/table_file.h"

namespace pontexa::importacion {

namespace {

void AbrirConCampos(tables::Table& tabla, const std::filesystem::path& carpeta,
                    std::initializer_list<std::string_view> campos) {
  try {
    tabla.Open();
  } catch (const std::bad_alloc&) {
    // The table is read whole: say which one did not fit, and how large it is.
    throw tables::TableError(intercambio::SinMemoriaPara("leer la tabla " + tabla.Name(),
                                                      tables::FindTableFile(carpeta, tabla.Name())
                                                          .value_or(carpeta / (tabla.Name() + ".DBF"))));
  }
  for (std::string_view campo : campos) {
    tabla.ReadableFieldByName(campo);  // raises the table layer's error naming field and table
  }
}

}  // namespace

void Importador::AbrirTablas() {
  // The order in which the steps first need them.
  AbrirConCampos(wwTableDiasHoras, carpeta_, {"DIA", "TEXTODIA", "HORA", "HORADESDE", "HORAHASTA"});
  AbrirConCampos(wwTableGrupos, carpeta_, {"ABREV", "IDSAGA"});
  AbrirConCampos(wwTableSoluc, carpeta_, {"CODGRUPO", "PROF", "ASIG", "DIA", "HORA", "SESIONES", "AULA"});
  AbrirConCampos(wwTableProfesor, carpeta_, {"ABREV", "IDSAGA"});
  AbrirConCampos(wwTableNomAsg, carpeta_, {"COD", "NOMBRE", "IDSAGA"});
  AbrirConCampos(wwTableAulas, carpeta_, {"ABREV", "IDSAGA"});
}

void Importador::CompartirTablas() {
  for (tables::Table* tabla : {&wwTableDiasHoras, &wwTableGrupos, &wwTableSoluc, &wwTableProfesor, &wwTableNomAsg,
                               &wwTableAulas}) {
    tabla->SetExclusive(false);
  }
}

void Importador::CerrarTablas() {
  wwTableDiasHoras.Close();
  wwTableSoluc.Close();
  wwTableGrupos.Close();
  wwTableProfesor.Close();
  wwTableAulas.Close();
  wwTableNomAsg.Close();
}

}  // namespace pontexa::importacion
