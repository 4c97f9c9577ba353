#pragma once

// The two directions as the dialog sees them: one call per transfer. The
// form drives the sequence (file, cursor, message, status); an
// implementation does the work through the transfer service, so the form can
// run against it or against a scripted stand-in.

#include <filesystem>

#include "intercambio/avisos.h"
#include "transferencia/resultado.h"

namespace pontexa::app {

class Transferencias {
 public:
  virtual ~Transferencias() = default;
  // One real transfer with the SAGA file `archivo` and Mirvane's exchange
  // folder; `observador` hears what it loses. Throws
  // transferencia::NoExisteArchivo when no file exists there, else
  // pontexa::Error on any failure, with nothing changed.
  virtual transferencia::Resultado Transferir(transferencia::Direccion direccion,
                                              const std::filesystem::path& archivo, Observador& observador) = 0;
};

}  // namespace pontexa::app
