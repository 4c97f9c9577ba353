#include "export/detail/tabla_anotada.h"

#include <cstring>

#include "platform/error.h"

namespace pontexa::exportacion {
namespace {

// Keys are short ids ("S8074"): eight bytes at a time, multiplied and folded,
// costs a fraction of the library's hash of a string and spreads them as well.
std::uint32_t Resumen(std::string_view clave) {
  constexpr std::uint64_t kMezcla = 0x9E3779B97F4A7C15ULL;
  std::uint64_t h = clave.size() * kMezcla;
  const char* p = clave.data();
  std::size_t resto = clave.size();
  for (; resto >= 8; resto -= 8, p += 8) {
    std::uint64_t palabra;
    std::memcpy(&palabra, p, sizeof palabra);
    h = (h ^ palabra) * kMezcla;
    h ^= h >> 29;
  }
  if (resto > 0) {
    // Byte by byte: a copy of a length only known here would be a call.
    std::uint64_t palabra = 0;
    for (std::size_t i = 0; i < resto; ++i) palabra |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = (h ^ palabra) * kMezcla;
    h ^= h >> 29;
  }
  h *= kMezcla;
  return static_cast<std::uint32_t>(h >> 32);
}

std::size_t HuecosPara(std::size_t registros) {
  std::size_t huecos = 16;
  while (huecos < registros * 2) huecos *= 2;
  return huecos;
}

}  // namespace

TablaAnotada::TablaAnotada(const tables::DbfWriter& tabla, std::initializer_list<std::string_view> campos,
                           std::size_t registros)
    : huecos_(HuecosPara(registros)) {
  for (const std::string_view campo : campos) campos_.push_back(tabla.FieldIndex(campo));
  inicios_.reserve(registros * campos_.size() + 1);
  inicios_.push_back(0);
}

std::size_t TablaAnotada::Hueco(std::string_view clave, std::uint32_t resumen) const {
  const std::size_t mascara = huecos_.size() - 1;
  for (std::size_t i = resumen & mascara;; i = (i + 1) & mascara) {
    const Casilla& hueco = huecos_[i];
    if (hueco.registro == 0) return i;
    if (hueco.resumen == resumen && Valor(hueco.registro - 1, 0) == clave) return i;
  }
}

void TablaAnotada::Anotar(const tables::DbfWriter& tabla) {
  if (registros_ == UINT32_MAX) throw pontexa::Error("Demasiados registros en una tabla de la exportación");
  for (const std::size_t campo : campos_) {
    textos_.append(tabla.StoredText(campo));
    if (textos_.size() > UINT32_MAX) throw pontexa::Error("Demasiados datos en una tabla de la exportación");
    inicios_.push_back(static_cast<std::uint32_t>(textos_.size()));
  }
  // Room for one more, still at most half full.
  if ((registros_ + 1) * 2 > huecos_.size()) {
    std::vector<Casilla> antes(huecos_.size() * 2);
    antes.swap(huecos_);
    const std::size_t mascara = huecos_.size() - 1;
    for (const Casilla& hueco : antes) {
      if (hueco.registro == 0) continue;
      std::size_t i = hueco.resumen & mascara;
      while (huecos_[i].registro != 0) i = (i + 1) & mascara;
      huecos_[i] = hueco;
    }
  }
  const std::string_view clave = Valor(registros_, 0);
  const std::uint32_t resumen = Resumen(clave);
  Casilla& hueco = huecos_[Hueco(clave, resumen)];
  ++registros_;
  // The first record with a key keeps it.
  if (hueco.registro == 0) hueco = {resumen, registros_};
}

std::optional<std::size_t> TablaAnotada::Buscar(std::string_view clave) const {
  const Casilla& hueco = huecos_[Hueco(clave, Resumen(clave))];
  if (hueco.registro == 0) return std::nullopt;
  return hueco.registro - 1;
}

std::string_view TablaAnotada::Valor(std::size_t registro, std::size_t campo) const {
  const std::size_t at = registro * campos_.size() + campo;
  return std::string_view(textos_).substr(inicios_[at], inicios_[at + 1] - inicios_[at]);
}

}  // namespace pontexa::exportacion
