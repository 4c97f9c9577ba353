#pragma once

// What a transfer loses or refuses without stopping, told to whoever asks.
// The transfers keep going where the data does not fit (that is what Mirvane
// and SAGA expect); an Observador hears each such case, so a dry run,
// `--avisos` or the dialog can tell the user. Without one the transfers do no
// extra work.

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pontexa {

// A field that locates a case: its name and value (UTF-8); numbers (record,
// line) keep their decimal text and say so, for formats that tell them apart.
// Names and kinds are fixed words of the program (literals, never freed): a
// district's report holds tens of thousands of cases, kept small.
struct Dato {
  std::string_view clave;
  std::string valor;
  bool esNumero = false;
};

inline Dato DatoTexto(std::string_view clave, std::string valorUtf8) { return {clave, std::move(valorUtf8)}; }
inline Dato DatoNumero(std::string_view clave, std::size_t valor) {
  char cifras[24];
  const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
  return {clave, std::string(cifras, fin), true};
}

// The fields of a case, moved in (a braced list would copy each one).
template <typename... D>
std::vector<Dato> Datos(D&&... datos) {
  std::vector<Dato> lista;
  lista.reserve(sizeof...(datos));
  (lista.push_back(std::forward<D>(datos)), ...);
  return lista;
}

// One case: a fixed kind ("asignatura_desconocida"), a Spanish message in
// UTF-8, and the fields that locate it, in the order they are best read.
struct Aviso {
  std::string_view tipo;
  std::string mensaje;
  std::vector<Dato> datos = {};
  // Kinds that come by the thousand and are mostly only counted leave
  // `mensaje` empty and say how to make it from `datos` when it is shown.
  std::string (*componer)(const Aviso&) = nullptr;

  std::string Mensaje() const { return componer ? componer(*this) : mensaje; }
  // The value of the field `clave`, or "" when it has none.
  std::string_view Valor(std::string_view clave) const {
    for (const Dato& dato : datos)
      if (dato.clave == clave) return dato.valor;
    return {};
  }
};

class Observador {
 public:
  virtual ~Observador() = default;
  // Something the transfer writes other than the user may expect.
  virtual void Avisar(Aviso aviso) = 0;
  // A failure that stops the real transfer. Returns true when the caller
  // should go on to find the next one (a dry run gathers them all); false
  // when it must raise the error as it would without an observer.
  virtual bool Fallar(Aviso error) = 0;
  // Whether the next case of kind `tipo` is wanted whole (its message and
  // fields). One that keeps only the first examples of each kind says no
  // past them; the case is then only counted (Contar), and costs nothing
  // to build.
  virtual bool Entero(std::string_view tipo) {
    (void)tipo;
    return true;
  }
  virtual void Contar(std::string_view tipo) { (void)tipo; }
};

// Tells `observador` of a case of kind `tipo`: built by `construir` where it
// is wanted whole, else only counted.
template <typename Construir>
void Avisar(Observador& observador, std::string_view tipo, Construir&& construir) {
  if (observador.Entero(tipo)) {
    observador.Avisar(std::forward<Construir>(construir)());
  } else {
    observador.Contar(tipo);
  }
}

}  // namespace pontexa
