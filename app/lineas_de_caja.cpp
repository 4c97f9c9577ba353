#include "app/lineas_de_caja.h"

#include <vector>

namespace pontexa::app {

namespace {

bool EsLetraOCifra(char c) {
  // Bytes of a UTF-8 sequence count as letters: "d'Ávila".
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Characters, not bytes: a continuation byte adds none.
std::size_t Largo(std::string_view texto) {
  std::size_t largo = 0;
  for (const char c : texto) largo += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return largo;
}

// The words of one line of `texto`: split at blanks, but a quote that opens
// a word ('C:\Archivos de programa\x') runs to the quote that closes it,
// one followed by no letter (so "O'Brien" inside it does not close it).
std::vector<std::string_view> Palabras(std::string_view linea) {
  std::vector<std::string_view> palabras;
  std::size_t i = 0;
  while (i < linea.size()) {
    while (i < linea.size() && linea[i] == ' ') ++i;
    if (i == linea.size()) break;
    const std::size_t inicio = i;
    bool entreComillas = false;
    std::size_t primerBlanco = std::string_view::npos;  // inside the quotes
    for (; i < linea.size(); ++i) {
      const char c = linea[i];
      if (c == '\'') {
        const bool abre = !entreComillas && (i == inicio || linea[i - 1] == '(');
        const bool cierra = entreComillas && (i + 1 == linea.size() || !EsLetraOCifra(linea[i + 1]));
        if (abre) entreComillas = true;
        else if (cierra) entreComillas = false;
      } else if (c == ' ') {
        if (!entreComillas) break;
        if (primerBlanco == std::string_view::npos) primerBlanco = i;
      }
    }
    // A quote never closed was no name's: the word ends at its first blank.
    if (entreComillas && primerBlanco != std::string_view::npos) i = primerBlanco;
    palabras.push_back(linea.substr(inicio, i - inicio));
  }
  return palabras;
}

}  // namespace

std::string PartirEnLineas(std::string_view texto, std::size_t columnas) {
  std::string salida;
  salida.reserve(texto.size() + texto.size() / columnas + 1);
  std::size_t desde = 0;
  while (true) {
    const std::size_t fin = texto.find('\n', desde);
    const std::string_view linea = texto.substr(desde, fin == std::string_view::npos ? fin : fin - desde);
    std::size_t ocupado = 0;
    bool primera = true;
    for (const std::string_view palabra : Palabras(linea)) {
      const std::size_t largo = Largo(palabra);
      if (!primera && ocupado + 1 + largo > columnas) {
        salida += '\n';
        ocupado = 0;
      } else if (!primera) {
        salida += ' ';
        ++ocupado;
      }
      salida += palabra;
      ocupado += largo;
      primera = false;
    }
    if (fin == std::string_view::npos) break;
    salida += '\n';
    desde = fin + 1;
  }
  return salida;
}

}  // namespace pontexa::app
