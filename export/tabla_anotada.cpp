#include "export/detail/tabla_anotada.h"

#include "platform/error.h"

namespace pontexa::exportacion {

TablaAnotada::TablaAnotada(const tables::DbfWriter& tabla, std::initializer_list<std::string_view> campos,
                           std::size_t registros)
    : indice_(registros) {
  for (const std::string_view campo : campos) campos_.push_back(tabla.FieldIndex(campo));
  inicios_.reserve(registros * campos_.size() + 1);
  inicios_.push_back(0);
}

void TablaAnotada::Anotar(const tables::DbfWriter& tabla) {
  const std::string_view clave = tabla.StoredText(campos_.front());
  indice_.Insert(clave, registros_++);
  for (const std::size_t campo : campos_) {
    textos_.append(tabla.StoredText(campo));
    if (textos_.size() > UINT32_MAX) throw pontexa::Error("Demasiados datos en una tabla de la exportación");
    inicios_.push_back(static_cast<std::uint32_t>(textos_.size()));
  }
}

std::optional<std::size_t> TablaAnotada::Buscar(std::string_view clave) const { return indice_.Find(clave); }

std::string_view TablaAnotada::Valor(std::size_t registro, std::size_t campo) const {
  const std::size_t at = registro * campos_.size() + campo;
  return std::string_view(textos_).substr(inicios_[at], inicios_[at + 1] - inicios_[at]);
}

}  // namespace pontexa::exportacion
