#pragma once

// What a pontexa-cli command line asks for, read without doing any of it.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "transferencia/informe.h"
#include "transferencia/peticion.h"

namespace pontexa::cli {

struct Orden {
  enum class Tipo { Transferir, Historial, Deshacer, Ayuda, Version };
  Tipo tipo = Tipo::Transferir;
  transferencia::Direccion direccion = transferencia::Direccion::Exportar;
  transferencia::Modo modo = transferencia::Modo::Real;  // Comprobar: `comprobar`
  std::filesystem::path archivo = {};
  std::optional<std::filesystem::path> carpeta = {};  // --carpeta; else C:\QORDA
  bool avisos = false;                           // --avisos
  transferencia::Formato formato = transferencia::Formato::Texto;  // --formato, for comprobar and historial
  // historial N, deshacer N: the transfer's number in the history (historial
  // without one lists them all; deshacer without one undoes the last).
  std::optional<std::size_t> numero = {};
  bool forzar = false;  // --forzar, for deshacer
};

// What is wrong with a command line, in a few Spanish words
// ("falta el archivo de SAGA tras 'exportar'").
struct UsoIncorrecto {
  std::string problema;
};

// The arguments without the program's name, as UTF-8.
std::variant<Orden, UsoIncorrecto> LeerOrden(const std::vector<std::string>& argumentos);

}  // namespace pontexa::cli
