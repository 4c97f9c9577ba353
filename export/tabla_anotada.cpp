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

std::size_t CasillasPara(std::size_t registros) {
  std::size_t casillas = 16;
  while (casillas < registros * 2) casillas *= 2;
  return casillas;
}

template <typename Numero>
void Poner(std::string& destino, Numero n) {
  char bytes[sizeof n];
  std::memcpy(bytes, &n, sizeof n);
  destino.append(bytes, sizeof n);
}

template <typename Numero>
Numero Leer(const char* desde) {
  Numero n;
  std::memcpy(&n, desde, sizeof n);
  return n;
}

}  // namespace

std::size_t TablaAnotada::Registro::Numero() const { return Leer<std::uint32_t>(datos_); }

std::string_view TablaAnotada::Registro::Valor(std::size_t campo) const {
  const char* p = datos_ + sizeof(std::uint32_t);
  for (std::size_t i = 0; i < campo; ++i) p += sizeof(std::uint16_t) + Leer<std::uint16_t>(p);
  return std::string_view(p + sizeof(std::uint16_t), Leer<std::uint16_t>(p));
}

TablaAnotada::TablaAnotada(const tables::DbfWriter& tabla, std::initializer_list<std::string_view> campos,
                           std::size_t registros)
    : casillas_(CasillasPara(registros)) {
  for (const std::string_view campo : campos) campos_.push_back(tabla.FieldIndex(campo));
}

std::size_t TablaAnotada::Casilla(std::string_view clave, std::uint32_t resumen) const {
  const std::size_t mascara = casillas_.size() - 1;
  for (std::size_t i = resumen & mascara;; i = (i + 1) & mascara) {
    const Entrada& casilla = casillas_[i];
    if (casilla.inicio == 0) return i;
    if (casilla.resumen == resumen && Registro(textos_.data() + casilla.inicio - 1).Valor(0) == clave) return i;
  }
}

void TablaAnotada::Anotar(const tables::DbfWriter& tabla) {
  const std::size_t inicio = textos_.size();
  Poner(textos_, registros_);
  for (const std::size_t campo : campos_) {
    const std::string_view texto = tabla.StoredText(campo);
    // A character field holds at most 254 bytes.
    Poner(textos_, static_cast<std::uint16_t>(texto.size()));
    textos_.append(texto);
  }
  if (textos_.size() >= UINT32_MAX || registros_ == UINT32_MAX)
    throw pontexa::Error("Demasiados datos en una tabla de la exportación");
  // Room for one more, still at most half full.
  if ((std::size_t{registros_} + 1) * 2 > casillas_.size()) {
    std::vector<Entrada> antes(casillas_.size() * 2);
    antes.swap(casillas_);
    const std::size_t mascara = casillas_.size() - 1;
    for (const Entrada& casilla : antes) {
      if (casilla.inicio == 0) continue;
      std::size_t i = casilla.resumen & mascara;
      while (casillas_[i].inicio != 0) i = (i + 1) & mascara;
      casillas_[i] = casilla;
    }
  }
  const std::string_view clave = Registro(textos_.data() + inicio).Valor(0);
  const std::uint32_t resumen = Resumen(clave);
  Entrada& casilla = casillas_[Casilla(clave, resumen)];
  ++registros_;
  // The first record with a key keeps it.
  if (casilla.inicio == 0) casilla = {resumen, static_cast<std::uint32_t>(inicio + 1)};
}

std::optional<TablaAnotada::Registro> TablaAnotada::Buscar(std::string_view clave) const {
  const Entrada& casilla = casillas_[Casilla(clave, Resumen(clave))];
  if (casilla.inicio == 0) return std::nullopt;
  return Registro(textos_.data() + casilla.inicio - 1);
}

}  // namespace pontexa::exportacion
