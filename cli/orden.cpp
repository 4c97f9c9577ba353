/*
 * Turns the argument list into an Orden or a UsoIncorrecto without acting on it. A first pass
 * looks only for help and version. A second pass takes options wherever they appear and keeps the
 * other words as positionals. Lines whose first word is historial or deshacer go to
 * LeerOrdenDeCopias. Every other line must read [comprobar] exportar|importar ARCHIVO. Both paths
 * refuse options that mean nothing for the order chosen. `conFormato` records whether --formato
 * was given, because the default Texto value cannot show that.
 */
#include "cli/orden.h"

#include <charconv>
#include <string_view>

#include "platform/utf8_path.h"

namespace pontexa::cli {

namespace {

using transferencia::Direccion;
using transferencia::Formato;
using transferencia::Modo;

// "--opcion VALOR" or "--opcion=VALOR" at `i`: the value (and `i` moved past
// it), nothing when `argumento` is not that option. `falta` is set when the
// value is missing.
std::optional<std::string> Valor(const std::vector<std::string>& argumentos, std::size_t& i, std::string_view opcion,
                                 bool& falta) {
  const std::string& argumento = argumentos[i];
  // An exact match takes the next argument whatever it is, even one starting with '-': "--carpeta
  // --avisos" sets the folder to "--avisos".
  if (argumento == opcion) {
    // A missing value still returns a (empty) string rather than nothing, so the caller's branch
    // is entered and can check `falta` there.
    if (i + 1 >= argumentos.size()) {
      falta = true;
      return std::string();
    }
    return argumentos[++i];
  }
  // The '=' must follow the name, so "--carpetas" is not taken for --carpeta. "--carpeta=" gives
  // an empty value with `falta` left false.
  if (argumento.size() > opcion.size() && argumento.compare(0, opcion.size(), opcion) == 0 &&
      argumento[opcion.size()] == '=') {
    return argumento.substr(opcion.size() + 1);
  }
  return std::nullopt;
}

// "historial [N]", "deshacer [N]": the orders on the copies kept.
std::variant<Orden, UsoIncorrecto> LeerOrdenDeCopias(Orden orden, const std::vector<std::string>& posicionales,
                                                     bool conFormato) {
  const std::string& nombre = posicionales[0];
  // The caller sends only these two names, so anything that is not historial is deshacer.
  orden.tipo = nombre == "historial" ? Orden::Tipo::Historial : Orden::Tipo::Deshacer;
  if (posicionales.size() > 2) {
    return UsoIncorrecto{"sobra '" + posicionales[2] + "': '" + nombre + "' lleva como mucho un número"};
  }
  if (posicionales.size() == 2) {
    const std::string& texto = posicionales[1];
    std::size_t numero = 0;
    // from_chars accepts only plain digits: "+2", " 2", "2x" and values past size_t all fail. 0 is
    // refused because numbering starts at 1 for the latest transfer.
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size() || numero == 0) {
      return UsoIncorrecto{"'" + texto + "' no es el número de una transferencia (1 es la última)"};
    }
    orden.numero = numero;
  }
  // Options that do nothing for this order are wrong use, not ignored.
  if (orden.carpeta) return UsoIncorrecto{"--carpeta no es para " + nombre + ": cada transferencia guarda la suya"};
  if (orden.avisos) return UsoIncorrecto{"--avisos no es para " + nombre};
  if (orden.tipo == Orden::Tipo::Historial && orden.forzar) return UsoIncorrecto{"--forzar es para deshacer"};
  if (orden.tipo == Orden::Tipo::Deshacer && conFormato) return UsoIncorrecto{"--formato es para comprobar e historial"};
  return orden;
}

}  // namespace

std::variant<Orden, UsoIncorrecto> LeerOrden(const std::vector<std::string>& argumentos) {
  for (const std::string& argumento : argumentos) {
    // Scanned before anything else, so --help or --version anywhere wins even on a line that is
    // otherwise wrong, such as "exportar --nada --help".
    if (argumento == "--help" || argumento == "-h") return Orden{.tipo = Orden::Tipo::Ayuda};
    if (argumento == "--version") return Orden{.tipo = Orden::Tipo::Version};
  }
  Orden orden;
  bool conFormato = false;
  std::vector<std::string> posicionales;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& argumento = argumentos[i];
    bool falta = false;
    // Options may come before, between or after the words. Valor moves `i` past a separate value
    // so that value is never kept as a positional.
    if (std::optional<std::string> carpeta = Valor(argumentos, i, "--carpeta", falta)) {
      if (falta) return UsoIncorrecto{"falta la carpeta tras --carpeta"};
      orden.carpeta = platform::PathFromUtf8(*carpeta);
    } else if (std::optional<std::string> formato = Valor(argumentos, i, "--formato", falta)) {
      if (falta) return UsoIncorrecto{"falta el formato tras --formato"};
      if (*formato != "texto" && *formato != "json") return UsoIncorrecto{"formato desconocido: " + *formato};
      orden.formato = *formato == "json" ? Formato::Json : Formato::Texto;
      // Kept apart from `orden.formato` so the later checks can refuse a --formato that was given,
      // even as "texto".
      conFormato = true;
    } else if (argumento == "--avisos") {
      orden.avisos = true;
    } else if (argumento == "--forzar") {
      orden.forzar = true;
    } else if (argumento.size() > 1 && argumento[0] == '-') {
      return UsoIncorrecto{"opción desconocida: " + argumento};
    } else {
      posicionales.push_back(argumento);
    }
  }

  // Only the first word selects the history orders; LeerOrdenDeCopias checks the words after it.
  if (!posicionales.empty() && (posicionales[0] == "historial" || posicionales[0] == "deshacer")) {
    return LeerOrdenDeCopias(std::move(orden), posicionales, conFormato);
  }

  std::string dicha;  // the words of the order read so far, for the messages
  std::size_t siguiente = 0;
  if (!posicionales.empty() && posicionales[0] == "comprobar") {
    orden.modo = Modo::Comprobar;
    dicha = "comprobar";
    ++siguiente;
  }
  if (siguiente >= posicionales.size()) {
    return UsoIncorrecto{dicha.empty() ? "falta la orden: exportar, importar, comprobar, historial o deshacer"
                                       : "falta la dirección tras comprobar: exportar o importar"};
  }
  const std::string& direccion = posicionales[siguiente++];
  if (direccion != "exportar" && direccion != "importar") return UsoIncorrecto{"orden desconocida: " + direccion};
  orden.direccion = direccion == "exportar" ? Direccion::Exportar : Direccion::Importar;
  // Example: "comprobar importar" leaves `dicha` as "comprobar importar", and plain "exportar"
  // leaves it as "exportar".
  dicha += (dicha.empty() ? "" : " ") + direccion;
  if (siguiente >= posicionales.size()) return UsoIncorrecto{"falta el archivo de SAGA tras '" + dicha + "'"};
  orden.archivo = platform::PathFromUtf8(posicionales[siguiente++]);
  if (siguiente < posicionales.size()) {
    return UsoIncorrecto{"sobra '" + posicionales[siguiente] + "': '" + dicha + "' lleva un solo archivo"};
  }

  // Options that do nothing for this order are wrong use, not ignored.
  if (orden.modo == Modo::Comprobar && orden.avisos) {
    return UsoIncorrecto{"--avisos es para exportar e importar; comprobar ya los muestra"};
  }
  if (orden.forzar) return UsoIncorrecto{"--forzar es para deshacer"};
  // Modo::Real here means the line had no "comprobar" word.
  if (orden.modo == Modo::Real && conFormato) {
    return UsoIncorrecto{"--formato es para comprobar; " + direccion + " escribe siempre texto"};
  }
  return orden;
}

}  // namespace pontexa::cli
