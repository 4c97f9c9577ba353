#pragma once

// The checks of a transfer and their messages, each written once: the real
// run makes them and stops at the first that fails, the dry run makes them
// all and reports each (Ejecucion::Refusar).

#include "import/importador.h"
#include "saga/document.h"
#include "transferencia/detail/ejecucion.h"

namespace pontexa::transferencia {

// A regular file at the SAGA file's path ("No existe archivo",
// NoExisteArchivo) and a folder at the exchange folder's (missing, or a
// file). True when both hold.
bool ComprobarArchivoYCarpeta(Ejecucion& ejecucion);

// Loads the SAGA file; a file too large for memory says so, with its size.
saga::Document Cargar(const Ejecucion& ejecucion, const saga::LoadOptions& opciones);

// The document element is `document`: any other XML file is no SAGA
// exchange file, and neither direction writes anything from or into it.
bool ComprobarRaiz(Ejecucion& ejecucion, const saga::Document& documento);

// Dry runs: what only the real run's own operations would find.
// What the real run's locks would refuse at once (a lock file's place taken
// by a folder, a link or a socket; rights that do not allow one), and
// another Pontexa transfer holding them now, in the real run's words. True
// when one holds the exchange folder: then the tables it switches are
// locked by Pontexa, not by another program.
bool ComprobarBloqueos(Ejecucion& ejecucion);
// An export killed half-way through its switch, which the real run finishes
// first (a warning: the dry run does not), or whose journal the real run's
// recovery would refuse (an error in its words).
void AvisarReemplazoPendiente(Ejecucion& ejecucion);
// The switch of the tables: a folder that takes no new files, an old table
// that cannot be replaced.
void ComprobarSustitucionDeTablas(Ejecucion& ejecucion);
// The save of the SAGA file: a file that cannot be replaced, a folder that
// takes no new files.
void ComprobarGuardado(Ejecucion& ejecucion);

// The import: tables of another school. When SOLUC places sessions and not
// one group, teacher or subject the new section names is in the SAGA file,
// refused; otherwise one warning per one that is not.
void ComprobarCentro(Ejecucion& ejecucion, const saga::Document& documento,
                     const importacion::NombradosEnLaSeccion& nombrados, bool colocaSesiones);

}  // namespace pontexa::transferencia
