#include "saga/detail/messages.h"

#include "text/numbers.h"
#include "platform/utf8_path.h"

namespace pontexa::saga::detail {

std::string Quoted(const std::filesystem::path& path) {
  return platform::Quoted(path);
}

// What a school makes of it first: a file cut short while it was copied
// (a USB stick pulled out, a full disk) is the usual way to get one.
std::string NotValidXml(const std::filesystem::path& path) {
  return "El archivo " + Quoted(path) + " está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido";
}

std::string NotValidXmlAt(const std::filesystem::path& path, std::size_t line, std::size_t column) {
  return NotValidXml(path) + " en la " + Position(line, column);
}

std::string Position(std::size_t line, std::size_t column) {
  return "línea " + text::FormatInteger(static_cast<long long>(line)) + ", columna " +
         text::FormatInteger(static_cast<long long>(column));
}

}  // namespace pontexa::saga::detail
