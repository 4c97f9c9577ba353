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

namespace pontexa::exportacion {

class TablaAnotada {
 public:
  // `campos` are fields of `tabla`'s layout; the first is the key.
  TablaAnotada(const tables::DbfWriter& tabla, std::initializer_list<std::string_view> campos, std::size_t registros);

  // For each record, after its fields are set and before it is posted.
  void Anotar(const tables::DbfWriter& tabla);

  // A record Buscar found: its number and what was noted of it, which lie
  // side by side, so a lookup reads memory in two places, not four. Valid
  // until the next Anotar.
  class Registro {
   public:
    std::size_t Numero() const;
    // Field number `campo` (0 is the key).
    std::string_view Valor(std::size_t campo) const;

   private:
    friend class TablaAnotada;
    explicit Registro(const char* datos) : datos_(datos) {}
    const char* datos_;
  };

  // The first record whose key is `clave`, or nothing.
  std::optional<Registro> Buscar(std::string_view clave) const;
  std::size_t Registros() const { return registros_; }

 private:
  // The slot of `clave` in `casillas_`: the one holding it, or the free one
  // where it goes.
  std::size_t Casilla(std::string_view clave, std::uint32_t resumen) const;

  std::vector<std::size_t> campos_;
  // Open addressing over the keys, at most half full: each slot holds the
  // key's hash and where its record starts in `textos_` plus one (0: free),
  // so a lookup reads the noted text only when the hashes match.
  struct Entrada {
    std::uint32_t resumen = 0;
    std::uint32_t inicio = 0;
  };
  std::vector<Entrada> casillas_;
  // Record after record: its number (4 bytes), then each noted value as its
  // length (2 bytes) and its bytes.
  std::string textos_;
  std::uint32_t registros_ = 0;
};

}  // namespace pontexa::exportacion
