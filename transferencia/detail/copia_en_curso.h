#pragma once

// A real run's copy of what it replaces, as the transfer's paths use it: the
// store found before any work (a store that cannot be named stops the run at
// once), every case the run hears kept for the entry's report, and the
// keeper handed to the switch of the tables or the save of the SAGA file,
// which make the copy themselves (detail/nueva_copia.h).

#include <optional>
#include <string>

#include "transferencia/detail/ejecucion.h"
#include "transferencia/detail/nueva_copia.h"
#include "transferencia/informe.h"

namespace pontexa::transferencia {

class CopiaEnCurso {
 public:
  CopiaEnCurso(Ejecucion& ejecucion, std::string direccion, std::string deshace = {});
  // A run that failed still keeps the store in order: what killed runs left
  // goes at the next run, whatever becomes of it.
  ~CopiaEnCurso();
  CopiaEnCurso(const CopiaEnCurso&) = delete;
  CopiaEnCurso& operator=(const CopiaEnCurso&) = delete;

  // The keeper of this run's switch or save, and of any interrupted one its
  // recovery finishes.
  NuevaCopia& Guardian() { return copia_; }
  // Runs `sustituir` (the switch, the save). Should it fail having replaced
  // something all the same (a switch left half done, which the next
  // transfer finishes), the run is told it changed something.
  template <typename Trabajo>
  void Sustituir(Trabajo&& sustituir) {
    try {
      sustituir();
    } catch (...) {
      TrasFallar();
      throw;
    }
  }
  // After the switch or the save: the store kept in order, the result told
  // of the copy.
  void Terminar();

 private:
  void TrasFallar();

  Ejecucion& ejecucion_;
  Informe informe_{Formato::Texto};
  NuevaCopia copia_;
  bool terminada_ = false;
};

// The store a request names: its own, or the user's.
std::filesystem::path AlmacenDe(const std::filesystem::path& pedido);

// The dry run: a store where the real run could not keep its copy is an
// error of the kind "copia_imposible".
void ComprobarCopia(Ejecucion& ejecucion);

}  // namespace pontexa::transferencia
