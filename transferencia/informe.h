#pragma once

// What a transfer tells its observer, kept as the report will show it. A
// district's dry run hears tens of thousands of cases: in JSON each one is
// written out as it comes, in text only the count of each kind and its first
// examples are kept, so they never all wait as objects.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "intercambio/avisos.h"
#include "platform/files.h"

namespace pontexa::transferencia {

enum class Formato { Texto, Json };

// One list of the report: the warnings, the changed codes or the errors.
class Lista {
 public:
  // `conTipo`: each entry says its kind and message (the changed codes, all
  // of one kind, carry their fields only). Keeps what the formats need.
  Lista(std::initializer_list<Formato> formatos, bool conTipo);

  // The JSON kept past its first piece goes to a scratch file in `carpeta`
  // (where it can be made; otherwise it stays in memory), so that a
  // district's warnings do not wait in memory beside its document.
  void ApartarEn(std::filesystem::path carpeta) { carpeta_ = std::move(carpeta); }

  void Anadir(const Aviso& aviso);
  std::size_t Total() const { return total_; }

  // "[]", or the entries one a line (a list kept for JSON), handed on in
  // the pieces it is kept in: a district's list goes to a file without a
  // copy of it all.
  void EscribirJson(const std::function<void(std::string_view)>& escribir) const;
  void EscribirJson(std::ostream& salida) const;
  // Grouped by kind in the order the kinds first came, a few examples each,
  // under `titulo`; nothing when the list is empty (a list kept for text).
  void EscribirTexto(std::string_view titulo, std::ostream& salida) const;

 private:
  // The full last piece to the scratch file, made at the first.
  void Apartar();

  struct Grupo {
    std::string_view tipo;
    std::size_t total = 0;
    std::vector<std::string> ejemplos;
  };

  bool texto_ = false, json_ = false;
  bool conTipo_;
  std::size_t total_ = 0;
  // The entries' JSON in pieces of a fixed size: megabytes are never copied
  // to grow. With a scratch file, only the last piece is here.
  std::vector<std::string> trozos_;
  std::filesystem::path carpeta_;
  std::unique_ptr<platform::ScratchFile> aparte_;
  std::vector<Grupo> grupos_;
};

// Gathers every case a transfer tells. Whether the transfer goes on after
// an error is the transfer's own rule (a dry run does), not the report's.
class Informe final : public Observador {
 public:
  // Keeps what the formats it will be written in need: a dry run's JSON, the
  // text of --avisos and of the dialog, or both (a copy's index).
  explicit Informe(std::initializer_list<Formato> formatos)
      : avisos_(formatos, true), codigos_(formatos, false), errores_(formatos, true) {}
  void ApartarEn(const std::filesystem::path& carpeta) {
    avisos_.ApartarEn(carpeta);
    codigos_.ApartarEn(carpeta);
    errores_.ApartarEn(carpeta);
  }

  void Avisar(Aviso aviso) override;
  bool Fallar(Aviso error) override;

  // Every warning but the codes changed to stay unique, which come apart.
  const Lista& Avisos() const { return avisos_; }
  const Lista& CodigosCambiados() const { return codigos_; }
  const Lista& Errores() const { return errores_; }

 private:
  Lista avisos_, codigos_, errores_;
};

// `texto` as a JSON string, appended to `out`.
void AnadirJson(std::string& out, std::string_view texto);

}  // namespace pontexa::transferencia
