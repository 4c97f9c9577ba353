#pragma once

// What ExportarAsignaciones reads of a table an earlier step made, noted as
// each record is posted: the key (IDSAGA) and the fields it reads, each as a
// reader reads it back from the file. The lookup is the table's own: the
// first record, in record order, whose key equals the text exactly. So the
// step needs neither the file nor a folder to read it from.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/dbf_writer.h"
#include "tables/text_index.h"

namespace pontexa::exportacion {

class TablaAnotada {
 public:
  // `campos` are fields of `tabla`'s layout; the first is the key.
  TablaAnotada(const tables::DbfWriter& tabla, std::initializer_list<std::string_view> campos, std::size_t registros);

  // For each record, after its fields are set and before it is posted.
  void Anotar(const tables::DbfWriter& tabla);

  // The first record whose key is `clave`, or nothing.
  std::optional<std::size_t> Buscar(std::string_view clave) const;
  // Field number `campo` (0 is the key) of a record Buscar gave.
  std::string_view Valor(std::size_t registro, std::size_t campo) const;
  std::size_t Registros() const { return registros_; }

 private:
  std::vector<std::size_t> campos_;
  tables::TextIndex indice_;
  std::string textos_;                  // every noted value, one after another
  std::vector<std::uint32_t> inicios_;  // where each starts, record after record; and the end
  std::uint32_t registros_ = 0;
};

}  // namespace pontexa::exportacion
