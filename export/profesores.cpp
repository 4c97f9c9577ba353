#include "export/detail/exportador_pasos.h"

namespace pontexa::exportacion {

// Initials of the name; a clash takes a counter, letter case ignored.
void Exportador::ExportarProfesores() {
  ExportarNombrados(intercambio::kProft, "/document/teachers/teacher", "teacher", ListaCodigos::Profesores(),
                    CodigoProfesor, &profesores_);
}

}  // namespace pontexa::exportacion
