#pragma once

// What a transfer tells its observer, kept as the report will show it. A
// district's dry run hears tens of thousands of cases: in JSON each one is
// written out as it comes, in text (and in the summary a copy keeps) only the
// count of each kind and its first examples are kept, so they never all
// wait as objects.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "intercambio/avisos.h"

namespace pontexa::transferencia {

enum class Formato { Texto, Json };

// One list of the report: the warnings, the changed codes or the errors.
class Lista {
 public:
  // `conTipo`: each entry says its kind and message (the changed codes, all
  // of one kind, carry their fields only). Keeps what the formats need.
  Lista(std::initializer_list<Formato> formatos, bool conTipo);

  void Anadir(const Aviso& aviso);
  // A case of kind `tipo` counted, its examples full already.
  void Contar(std::string_view tipo);
  // Whether a case of kind `tipo` would be kept whole: always for JSON, for
  // text while its kind has fewer than its examples.
  bool Entero(std::string_view tipo) const;
  std::size_t Total() const { return total_; }

  // The kinds in the order they first came, each with its count and its
  // first examples (a list kept for text).
  struct Grupo {
    std::string_view tipo;
    std::size_t total = 0;
    std::vector<Aviso> ejemplos;
  };
  const std::vector<Grupo>& Grupos() const { return grupos_; }
  bool ConTipo() const { return conTipo_; }

  // "[]", or the entries one a line (a list kept for JSON), handed on in
  // the pieces it is kept in: a district's list goes to a file without a
  // copy of it all.
  void EscribirJson(const std::function<void(std::string_view)>& escribir) const;
  void EscribirJson(std::ostream& salida) const;
  // Grouped by kind in the order the kinds first came, each under its
  // Spanish heading with its count, a few examples each, indented by two
  // spaces; nothing when the list is empty (a list kept for text).
  void EscribirGrupos(std::ostream& salida) const;
  // The same under `titulo` and the list's total.
  void EscribirTexto(std::string_view titulo, std::ostream& salida) const;

 private:
  bool texto_ = false, json_ = false;
  bool conTipo_;
  std::size_t total_ = 0;
  // The entries' JSON in pieces of a fixed size: megabytes are never copied
  // to grow.
  std::vector<std::string> trozos_;
  std::vector<Grupo> grupos_;

  Grupo& GrupoDe(std::string_view tipo);
};

// Gathers every case a transfer tells. Whether the transfer goes on after
// an error is the transfer's own rule (a dry run does), not the report's.
class Informe final : public Observador {
 public:
  // Keeps what the formats it will be written in need: a dry run's JSON, the
  // text of --avisos and of the dialog, or both (a copy's index).
  explicit Informe(std::initializer_list<Formato> formatos)
      : avisos_(formatos, true), codigos_(formatos, false), errores_(formatos, true) {}

  void Avisar(Aviso aviso) override;
  bool Fallar(Aviso error) override;
  bool Entero(std::string_view tipo) override;
  void Contar(std::string_view tipo) override;

  // Every warning but the codes changed to stay unique, which come apart.
  const Lista& Avisos() const { return avisos_; }
  const Lista& CodigosCambiados() const { return codigos_; }
  const Lista& Errores() const { return errores_; }

 private:
  Lista avisos_, codigos_, errores_;
};

// `texto` as a JSON string, appended to `out`.
void AnadirJson(std::string& out, std::string_view texto);

// The warnings and changed codes of a report kept for text, as JSON: for
// each list its total and its kinds, each with its count and its first
// examples (as the JSON of a dry run writes them).
std::string ResumenJson(const Informe& informe);

}  // namespace pontexa::transferencia
