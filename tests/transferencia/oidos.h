#pragma once

// An observer that keeps what a transfer told it, kind and message.

#include <string>
#include <utility>
#include <vector>

#include "intercambio/avisos.h"

namespace pontexa::test_support {

struct Oido {
  std::string tipo, mensaje;
  bool operator==(const Oido&) const = default;
};

class Oidos final : public Observador {
 public:
  std::vector<Oido> avisos, errores;

  void Avisar(Aviso aviso) override { avisos.push_back({std::string(aviso.tipo), aviso.Mensaje()}); }
  bool Fallar(Aviso error) override {
    errores.push_back({std::string(error.tipo), error.Mensaje()});
    return true;
  }
  // The warnings of one kind.
  std::vector<std::string> Avisos(std::string_view tipo) const {
    std::vector<std::string> mensajes;
    for (const Oido& oido : avisos)
      if (oido.tipo == tipo) mensajes.push_back(oido.mensaje);
    return mensajes;
  }
};

inline void PrintTo(const Oido& oido, std::ostream* salida) { *salida << oido.tipo << ": " << oido.mensaje; }

}  // namespace pontexa::test_support
