#pragma once

// What a transfer's result and report look like to a person or a script,
// the same in every front end: the lines of a finished run, the warnings of
// `--avisos` (and of the dialog's details), and the dry run's report in text
// or JSON.

#include <ostream>

#include "transferencia/informe.h"
#include "transferencia/resultado.h"

namespace pontexa::transferencia {

// A finished real run: "ASIGNOMT: 34 registros" for each table, or the
// counts of the new time-tables section, one line each.
void EscribirResumen(const Resultado& resultado, std::ostream& salida);

// The warnings a run heard under one count ("Avisos (24):", changed codes
// included, as `historial` counts them), grouped by kind under Spanish
// headings with their first examples, the codes changed to stay unique
// first. Nothing when there were none. The report keeps text.
void EscribirAvisos(const Informe& informe, std::ostream& salida);

// A dry run's report. Text: the errors that would stop the transfer first,
// then what would be written, the changed codes, the warnings and the
// verdict. JSON: one object, keys as the README lists them. The report keeps
// the format asked for.
void EscribirComprobacion(const Resultado& resultado, const Informe& informe, Formato formato, std::ostream& salida);

}  // namespace pontexa::transferencia
