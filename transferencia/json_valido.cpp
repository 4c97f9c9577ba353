/*
 * Checks whether a text is exactly one JSON value, with optional whitespace around it. It descends
 * recursively over a string_view with one index and builds no values, returning false at the first
 * byte that does not fit. Nesting beyond a fixed depth is refused too, so a deeply nested text
 * cannot exhaust the stack.
 */
#include "transferencia/detail/json_valido.h"

#include <cstddef>

namespace pontexa::transferencia {
namespace {

// Deeper nesting than any report of ours: refused rather than recursed into.
constexpr int kProfundidadMaxima = 64;

class Lector {
 public:
  explicit Lector(std::string_view texto) : t_(texto) {}

  bool Todo() {
    Blancos();
    if (!Valor(0)) return false;
    Blancos();
    // Anything left after the value, such as "{} x", makes the whole text invalid.
    return i_ == t_.size();
  }

 private:
  bool Valor(int profundidad) {
    // The top value is depth 0, so 66 nested "[" fail at the 66th, which is depth 65.
    if (profundidad > kProfundidadMaxima || i_ >= t_.size()) return false;
    switch (t_[i_]) {
      case '{': return Objeto(profundidad);
      case '[': return Lista(profundidad);
      case '"': return Cadena();
      case 't': return Palabra("true");
      case 'f': return Palabra("false");
      case 'n': return Palabra("null");
      // Any other first byte is tried as a number; "+1" or a stray letter fails in Cifras.
      default: return Numero();
    }
  }

  bool Objeto(int profundidad) {
    ++i_;
    Blancos();
    if (Toma('}')) return true;
    for (;;) {
      Blancos();
      // A key must be a string. After a comma the loop needs one again, so {"a":1,} is refused.
      if (i_ >= t_.size() || t_[i_] != '"' || !Cadena()) return false;
      Blancos();
      if (!Toma(':')) return false;
      Blancos();
      if (!Valor(profundidad + 1)) return false;
      Blancos();
      if (Toma('}')) return true;
      if (!Toma(',')) return false;
    }
  }

  bool Lista(int profundidad) {
    ++i_;
    Blancos();
    if (Toma(']')) return true;
    for (;;) {
      Blancos();
      // [1,] fails here: "]" is not a value, and the number reader finds no digit.
      if (!Valor(profundidad + 1)) return false;
      Blancos();
      if (Toma(']')) return true;
      if (!Toma(',')) return false;
    }
  }

  bool Cadena() {
    ++i_;
    while (i_ < t_.size()) {
      const auto c = static_cast<unsigned char>(t_[i_++]);
      if (c == '"') return true;
      // Raw control bytes are refused; every other byte, non-ASCII included, passes as it is.
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ >= t_.size()) return false;
      const char e = t_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_) {
          if (i_ >= t_.size() || !EsHex(t_[i_])) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool Numero() {
    const std::size_t inicio = i_;
    Toma('-');
    if (!Cifras()) return false;
    // Leading zeros are refused: "0" and "-0" pass, while "01" and "-01" fail. The sign counts in
    // the length.
    if (t_[inicio] == '-' ? t_[inicio + 1] == '0' && i_ - inicio > 2 : t_[inicio] == '0' && i_ - inicio > 1) return false;
    // A dot needs digits after it, so "1." fails.
    if (Toma('.') && !Cifras()) return false;
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (!Toma('+')) Toma('-');
      if (!Cifras()) return false;
    }
    return true;
  }

  bool Cifras() {
    const std::size_t inicio = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > inicio;
  }

  bool Palabra(std::string_view palabra) {
    // substr stops at the end, so a cut "tru" compares unequal rather than reading past the text.
    if (t_.substr(i_, palabra.size()) != palabra) return false;
    i_ += palabra.size();
    return true;
  }

  bool Toma(char c) {
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  void Blancos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }

  static bool EsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  std::string_view t_;
  std::size_t i_ = 0;
};

}  // namespace

bool EsJsonValido(std::string_view texto) { return Lector(texto).Todo(); }

}  // namespace pontexa::transferencia
