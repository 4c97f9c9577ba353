#pragma once

// What a person sees: a part of the screen as the display shows it (under
// Wine, the X server's own picture, whoever drew it), its colours counted,
// and saved as PNG for a person to look at.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace pontexa::prueba {

struct Color {
  int r, g, b;
};

class Imagen {
 public:
  // The screen's pixels in `area` (screen coordinates).
  static Imagen DeLaPantalla(const RECT& area);

  int Ancho() const { return ancho_; }
  int Alto() const { return alto_; }
  // The pixel at (x, y) of the picture; black outside it.
  Color En(int x, int y) const;
  // How many pixels of `zona` (picture coordinates) satisfy `cumple`.
  int Contar(const RECT& zona, const std::function<bool(Color)>& cumple) const;
  // Writes the picture as PNG (the system's image codecs); false when it cannot.
  bool GuardarPng(const std::filesystem::path& archivo) const;

 private:
  int ancho_ = 0, alto_ = 0;
  std::vector<std::uint32_t> pixeles_;  // 0x00RRGGBB, rows top to bottom
};

// Within `tolerancia` of `esperado` in each of red, green and blue.
inline bool Cerca(Color c, Color esperado, int tolerancia) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  return d(c.r, esperado.r) <= tolerancia && d(c.g, esperado.g) <= tolerancia && d(c.b, esperado.b) <= tolerancia;
}

}  // namespace pontexa::prueba
