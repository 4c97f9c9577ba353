#include "transferencia/detail/indice_de_copia.h"

#include <charconv>
#include <vector>

#include "platform/error.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

constexpr std::string_view kNada = "-";

void AnadirValor(std::string& out, std::string_view valor) {
  for (const char c : valor) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::string Numero(std::uint64_t n) {
  char cifras[24];
  return std::string(cifras, std::to_chars(cifras, cifras + sizeof cifras, n).ptr);
}

void Linea(std::string& out, std::string_view clave, std::initializer_list<std::string_view> valores) {
  out += clave;
  for (const std::string_view valor : valores) {
    out += '\t';
    AnadirValor(out, valor);
  }
  out += '\n';
}

[[noreturn]] void Danado(const std::string& que) { throw pontexa::Error("índice dañado: " + que); }

std::string Desescapar(std::string_view valor) {
  std::string out;
  out.reserve(valor.size());
  for (std::size_t i = 0; i < valor.size(); ++i) {
    if (valor[i] != '\\') {
      out += valor[i];
      continue;
    }
    if (++i == valor.size()) Danado("una barra invertida al final de un valor");
    switch (valor[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: Danado("una secuencia desconocida '\\" + std::string(1, valor[i]) + "'");
    }
  }
  return out;
}

std::uint64_t LeerNumero(std::string_view texto, std::string_view campo) {
  std::uint64_t n = 0;
  const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) {
    Danado("'" + std::string(texto) + "' no es un número en " + std::string(campo));
  }
  return n;
}

bool LeerSiNo(std::string_view texto, std::string_view campo) {
  if (texto != "0" && texto != "1") Danado("se esperaba 1 o 0 en " + std::string(campo));
  return texto == "1";
}

bool EsSha256(std::string_view texto) {
  if (texto.size() != 64) return false;
  for (const char c : texto)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A kept copy is a bare name under antes/: an index that named anything
// else would make `deshacer` read a file outside its entry.
bool EsCopiaValida(std::string_view copia) {
  constexpr std::string_view kAntes = "antes/";
  if (copia.substr(0, kAntes.size()) != kAntes) return false;
  const std::string_view nombre = copia.substr(kAntes.size());
  return !nombre.empty() && nombre != "." && nombre != ".." &&
         nombre.find_first_of("/\\:") == std::string_view::npos;
}

bool EsTablaValida(std::string_view tabla) {
  if (tabla.empty() || tabla.size() > 11) return false;
  for (const char c : tabla)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::vector<std::string_view> Partes(std::string_view linea) {
  std::vector<std::string_view> partes;
  for (;;) {
    const std::size_t tab = linea.find('\t');
    partes.push_back(linea.substr(0, tab));
    if (tab == std::string_view::npos) return partes;
    linea.remove_prefix(tab + 1);
  }
}

ArchivoCopiado LeerSustituido(const std::vector<std::string_view>& partes) {
  if (partes.size() != 10) Danado("una línea 'sustituido' sin sus 9 valores");
  ArchivoCopiado archivo;
  if (partes[1] != kNada) {
    archivo.tabla = Desescapar(partes[1]);
    if (!EsTablaValida(archivo.tabla)) Danado("'" + archivo.tabla + "' no es el nombre de una tabla");
  }
  archivo.ruta = platform::PathFromUtf8(Desescapar(partes[2]));
  if (archivo.ruta.empty()) Danado("un archivo sustituido sin ruta");
  archivo.existia = LeerSiNo(partes[4], "sustituido");
  if (archivo.existia) {
    archivo.copia = Desescapar(partes[3]);
    if (!EsCopiaValida(archivo.copia)) Danado("'" + archivo.copia + "' no es una copia de esta entrada");
    archivo.tamanoAntes = LeerNumero(partes[5], "sustituido");
    archivo.sha256Antes = std::string(partes[6]);
    if (!EsSha256(archivo.sha256Antes)) Danado("un SHA-256 mal escrito");
  }
  archivo.queda = LeerSiNo(partes[7], "sustituido");
  if (archivo.queda && partes[9] != kNada) {
    archivo.tamanoDespues = LeerNumero(partes[8], "sustituido");
    archivo.sha256Despues = std::string(partes[9]);
    if (!EsSha256(archivo.sha256Despues)) Danado("un SHA-256 mal escrito");
  }
  return archivo;
}

}  // namespace

std::string EscribirIndice(const Registro& registro) {
  std::string out(kPrimeraLineaDelIndice);
  out += '\n';
  Linea(out, "fecha", {registro.fecha});
  Linea(out, "direccion", {registro.direccion});
  Linea(out, "archivo", {platform::Utf8(registro.archivo)});
  Linea(out, "carpeta", {platform::Utf8(registro.carpeta)});
  Linea(out, "resultado", {registro.resultado});
  Linea(out, "avisos", {Numero(registro.avisos)});
  if (!registro.deshace.empty()) Linea(out, "deshace", {registro.deshace});
  for (const ArchivoCopiado& a : registro.archivos) {
    // An "after" not known yet (the transfer has not run) is written "-".
    const bool despuesConocido = a.queda && !a.sha256Despues.empty();
    Linea(out, "sustituido",
          {a.tabla.empty() ? kNada : std::string_view(a.tabla), platform::Utf8(a.ruta),
           a.existia ? std::string_view(a.copia) : kNada, a.existia ? "1" : "0",
           a.existia ? Numero(a.tamanoAntes) : std::string(kNada), a.existia ? std::string_view(a.sha256Antes) : kNada,
           a.queda ? "1" : "0", despuesConocido ? Numero(a.tamanoDespues) : std::string(kNada),
           despuesConocido ? std::string_view(a.sha256Despues) : kNada});
  }
  return out;
}

Registro LeerIndice(std::string_view texto) {
  const std::size_t primera = texto.find('\n');
  if (primera == std::string_view::npos || texto.substr(0, primera) != kPrimeraLineaDelIndice) {
    throw pontexa::Error("no es un índice de copia de Pontexa (no empieza por '" +
                         std::string(kPrimeraLineaDelIndice) + "')");
  }
  texto.remove_prefix(primera + 1);
  Registro registro;
  registro.resultado.clear();
  bool conFecha = false, conDireccion = false, conResultado = false;
  while (!texto.empty()) {
    const std::size_t fin = texto.find('\n');
    if (fin == std::string_view::npos) Danado("la última línea está cortada");
    const std::vector<std::string_view> partes = Partes(texto.substr(0, fin));
    texto.remove_prefix(fin + 1);
    const std::string_view clave = partes[0];
    if (clave == "sustituido") {
      registro.archivos.push_back(LeerSustituido(partes));
      continue;
    }
    if (partes.size() != 2) Danado("la línea '" + std::string(clave.substr(0, 40)) + "' no tiene un solo valor");
    std::string valor = Desescapar(partes[1]);
    if (clave == "fecha") {
      registro.fecha = std::move(valor);
      conFecha = true;
    } else if (clave == "direccion") {
      if (valor != "exportar" && valor != "importar" && valor != "deshacer") Danado("dirección desconocida '" + valor + "'");
      registro.direccion = std::move(valor);
      conDireccion = true;
    } else if (clave == "archivo") {
      registro.archivo = platform::PathFromUtf8(valor);
    } else if (clave == "carpeta") {
      registro.carpeta = platform::PathFromUtf8(valor);
    } else if (clave == "resultado") {
      registro.resultado = std::move(valor);
      conResultado = true;
    } else if (clave == "avisos") {
      registro.avisos = static_cast<std::size_t>(LeerNumero(valor, "avisos"));
    } else if (clave == "deshace") {
      registro.deshace = std::move(valor);
    }
    // Fields a later version adds are skipped: its entries stay listed.
  }
  if (!conFecha || !conDireccion || !conResultado) Danado("le falta la fecha, la dirección o el resultado");
  if (registro.archivos.empty()) Danado("no dice qué archivos se sustituyeron");
  // One kind per entry: the six tables or the SAGA file.
  for (const ArchivoCopiado& archivo : registro.archivos) {
    if (archivo.tabla.empty() != registro.archivos.front().tabla.empty()) {
      Danado("mezcla tablas y el archivo de SAGA");
    }
  }
  return registro;
}

}  // namespace pontexa::transferencia
