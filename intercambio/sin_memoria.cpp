/*
 * Builds the out-of-memory message naming the file and, when its size can be read, that size in
 * units of 1024.
 */
#include "intercambio/sin_memoria.h"

#include <array>
#include <charconv>
#include <system_error>

#include "platform/utf8_path.h"

namespace pontexa::intercambio {

namespace {

std::string Cifras(std::uintmax_t n) {
  char cifras[24];  // 2^64 has 20 digits
  return std::string(cifras, std::to_chars(cifras, cifras + sizeof cifras, n).ptr);
}

}  // namespace

std::string TamanoLegible(std::uintmax_t bytes) {
  if (bytes < 1024) return Cifras(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr std::array<const char*, 4> kUnidades = {"KB", "MB", "GB", "TB"};
  std::size_t unidad = 0;
  std::uintmax_t base = 1024;
  // Stops at TB however large the number.
  while (unidad + 1 < kUnidades.size() && bytes / base >= 1024) {
    base *= 1024;
    ++unidad;
  }
  // Tenths of the unit, rounded, in integers: no floating point, no locale.
  const std::uintmax_t decimas = bytes / base * 10 + (bytes % base * 10 + base / 2) / base;
  return Cifras(decimas / 10) + "," + Cifras(decimas % 10) + " " + kUnidades[unidad];
}

std::string SinMemoriaPara(std::string_view para, const std::filesystem::path& archivo) {
  std::string mensaje = "No hay memoria suficiente para " + std::string(para) + " " + platform::Quoted(archivo);
  std::error_code error;
  const std::uintmax_t tamano = std::filesystem::file_size(archivo, error);
  // A size that cannot be read leaves the message without one; no error is raised.
  if (!error) mensaje += " (" + TamanoLegible(tamano) + ")";
  return mensaje;
}

}  // namespace pontexa::intercambio
