#pragma once

// The heading a school reads over each kind of warning or error where the
// grouped reports are written for people: the dialog's final message,
// `--avisos`, `historial N`, the dry run's text. The kinds themselves
// ("horas_no_numericas") stay as they are wherever a program reads them
// (the JSON of `comprobar` and `historial`).

#include <string>
#include <string_view>

namespace pontexa::transferencia {

// The Spanish heading of a kind; a kind without one (none should be) is
// shown as words rather than as an identifier.
std::string TituloDelTipo(std::string_view tipo);

// Whether a kind has a heading of its own in the table.
bool TieneTitulo(std::string_view tipo);

}  // namespace pontexa::transferencia
