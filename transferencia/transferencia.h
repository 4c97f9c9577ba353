#pragma once

// The one path of a transfer, for every front end (pontexa-cli, the dialog):
// the checks and their messages, the locks in their order (the SAGA file,
// then the exchange folder, then the load), the load, the steps of export/ or
// import/, the switch of the tables or the save of the SAGA file, the dry
// run's private work, and the result.

#include "platform/error.h"
#include "transferencia/peticion.h"
#include "transferencia/resultado.h"

namespace pontexa::transferencia {

// No regular file at the SAGA file's path (none, an empty path, a folder, a
// FIFO): "No existe archivo". The dialog tells it apart from other failures.
class NoExisteArchivo : public pontexa::Error {
 public:
  NoExisteArchivo() : pontexa::Error("No existe archivo") {}
};

// A real run returns what it did, or throws pontexa::Error (NoExisteArchivo
// first of all) with the tables and the SAGA file exactly as they were; the
// message then ends "No se ha cambiado nada." ("No existe archivo" aside,
// which stays the dialog's text). A failure past the commit point that
// replaced something all the same (a switch left half done) keeps its own
// words. A dry run returns in every case; the errors went to the observer
// and are counted in Resultado::errores.
Resultado Transferir(const Peticion& peticion);

}  // namespace pontexa::transferencia
