#pragma once

// A real run's copy of what it replaces, as the transfer's paths use it: the
// store found before any work (a store that cannot be named stops the run at
// once), every case the run hears kept for the entry's report, the copy made
// just before the commit point and finished once the run succeeded.

#include <optional>
#include <string>

#include "transferencia/copias.h"
#include "transferencia/detail/ejecucion.h"
#include "transferencia/informe.h"

namespace pontexa::transferencia {

class CopiaEnCurso {
 public:
  CopiaEnCurso(Ejecucion& ejecucion, std::string direccion);
  CopiaEnCurso(const CopiaEnCurso&) = delete;
  CopiaEnCurso& operator=(const CopiaEnCurso&) = delete;

  // The entry, made now (NuevaCopia: throws with nothing replaced).
  NuevaCopia& Empezar(const std::string& deshace = {});
  // Runs `sustituir` (the switch, the save). Should it fail having replaced
  // something all the same (a switch left half done, finished by the next
  // run), the entry stays, unfinished: it holds what was replaced; and the
  // run is told it changed something.
  template <typename Trabajo>
  void Sustituir(Trabajo&& sustituir) {
    try {
      sustituir();
    } catch (...) {
      TrasFallar();
      throw;
    }
  }
  // After the run replaced what it kept: the entry finished, the result told.
  void Terminar();

 private:
  void TrasFallar();

  Ejecucion& ejecucion_;
  std::string direccion_;
  std::filesystem::path almacen_;
  Informe informe_{Formato::Texto, Formato::Json};
  std::optional<NuevaCopia> copia_;
};

// The dry run: a store where the real run could not keep its copy is an
// error of the kind "copia_imposible".
void ComprobarCopia(Ejecucion& ejecucion);

}  // namespace pontexa::transferencia
