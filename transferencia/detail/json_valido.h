#pragma once

// Whether a text is one well-formed JSON value: a report kept on disk is
// checked before it goes into another JSON document, where a damaged one
// would spoil the whole output.

#include <string_view>

namespace pontexa::transferencia {

bool EsJsonValido(std::string_view texto);

}  // namespace pontexa::transferencia
