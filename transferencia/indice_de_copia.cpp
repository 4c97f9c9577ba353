/*
 * Turns a copy entry's Registro into index text and back. EscribirIndice writes one record per
 * line, the first line being the header, then key/value lines, then a "sustituido" line for each
 * replaced file. LeerIndice checks the header, reads each line by its key, and throws
 * pontexa::Error through Danado at the first thing out of place. It then checks that the entry
 * names just what a transfer of its direction replaces. Only then may `deshacer` trust the paths
 * and copies an index names.
 */
#include "transferencia/detail/indice_de_copia.h"

#include <algorithm>
#include <vector>

#include "intercambio/tablas.h"
#include "platform/error.h"
#include "platform/utf8_path.h"
#include "tables/record_codec.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

namespace records = tables::records;

constexpr std::string_view kVersion1 = "PONTEXA-COPIA 1";
constexpr std::size_t kDigitosSha256 = 64;
constexpr std::string_view kAntes = "antes/";

// Every message begins "índice dañado: ". It never returns, so callers use it as a guard with no
// else branch.
[[noreturn]] void Danado(const std::string& que) { throw pontexa::Error("índice dañado: " + que); }

std::string Valor(std::string_view campo) {
  std::optional<std::string> valor = records::Unescaped(campo);
  // Unescaped gives nothing for an escape other than the four named here, and the line is then
  // refused.
  if (!valor) Danado("un valor con una secuencia que no es \\\\, \\t, \\n ni \\r");
  return std::move(*valor);
}

std::uint64_t Numero(std::string_view texto, std::string_view campo) {
  const std::optional<std::uint64_t> n = records::ParseNumber(texto);
  if (!n) Danado(records::Shown(texto) + " no es un número en " + std::string(campo));
  return *n;
}

bool SiNo(std::string_view texto, std::string_view campo) {
  if (texto != "0" && texto != "1") Danado("se esperaba 1 o 0 en " + std::string(campo));
  return texto == "1";
}

std::string Sha256(std::string_view texto) {
  // Exactly 64 lowercase hex digits; uppercase digits or any other length are refused.
  if (!records::IsLowerHex(texto, kDigitosSha256)) Danado("un SHA-256 mal escrito");
  return std::string(texto);
}

// A kept copy is a bare name under antes/: an index that named anything
// else would make `deshacer` read a file outside its entry.
bool EsCopiaValida(std::string_view copia) {
  // The prefix test alone would pass "antes/../x"; IsOneName must also accept what follows the
  // prefix.
  if (!copia.starts_with(kAntes)) return false;
  const std::string_view nombre = copia.substr(kAntes.size());
  return platform::IsOneName(nombre);
}

ArchivoCopiado LeerSustituido(const std::vector<std::string_view>& campos) {
  // The key plus nine values, at the positions EscribirIndice writes them: 1 table, 2 path, 3
  // copy, 4 existed, 5 size before, 6 SHA-256 before, 7 stays, 8 size after, 9 SHA-256 after.
  if (campos.size() != 10) Danado("una línea 'sustituido' sin sus 9 valores");
  ArchivoCopiado archivo;
  // A table field of "-" leaves tabla empty, which marks the line as the SAGA file rather than a
  // table.
  if (campos[1] != records::kNothing) {
    archivo.tabla = Valor(campos[1]);
    if (!records::IsTableName(archivo.tabla)) Danado(records::Shown(archivo.tabla) + " no es el nombre de una tabla");
  }
  archivo.ruta = platform::PathFromUtf8(Valor(campos[2]));
  if (archivo.ruta.empty()) Danado("un archivo sustituido sin ruta");
  archivo.existia = SiNo(campos[4], "sustituido");
  // The copy, size and hash are read only for a file that existed. For one that did not, fields 3,
  // 5 and 6 are ignored whatever they hold.
  if (archivo.existia) {
    archivo.copia = Valor(campos[3]);
    if (!EsCopiaValida(archivo.copia)) Danado(records::Shown(archivo.copia) + " no es una copia de esta entrada");
    archivo.tamanoAntes = Numero(campos[5], "sustituido");
    archivo.sha256Antes = Sha256(campos[6]);
  }
  archivo.queda = SiNo(campos[7], "sustituido");
  // The "after" is read only if the file stays and its hash is not "-". Field 8 is then ignored
  // even if it holds a number.
  if (archivo.queda && campos[9] != records::kNothing) {
    archivo.tamanoDespues = Numero(campos[8], "sustituido");
    archivo.sha256Despues = Sha256(campos[9]);
  }
  return archivo;
}

// An entry names what a transfer of its kind replaces, and nothing else: an
// export's the six tables, each once, kept under its own name; an import's
// the one SAGA file it replaced, kept under that file's name. Anything less
// would leave a mixed folder, or restore over another file, if undone.
void ComprobarQueNombraLoSuyo(const Registro& registro) {
  // Export branch: first every exported table must appear exactly once, then every listed file
  // must be an exported table.
  if (registro.SustituyoTablas()) {
    const auto exportadas = intercambio::TablasExportadas();
    for (const tables::TableLayout* layout : exportadas) {
      const auto veces = std::count_if(registro.archivos.begin(), registro.archivos.end(),
                                       [&](const ArchivoCopiado& archivo) { return archivo.tabla == layout->name; });
      if (veces != 1) {
        Danado(std::string(veces == 0 ? "no nombra" : "nombra más de una vez") + " la tabla " +
               std::string(layout->name) + ", y deshacerla dejaría mezcladas tablas anteriores y nuevas");
      }
    }
    for (const ArchivoCopiado& archivo : registro.archivos) {
      const bool exportada = std::any_of(exportadas.begin(), exportadas.end(),
                                         [&](const tables::TableLayout* layout) { return layout->name == archivo.tabla; });
      if (!exportada) Danado("nombra la tabla " + archivo.tabla + ", que Pontexa no escribe");
      // For example, table T that existed must be kept as "antes/T.DBF", the name `deshacer` will
      // look for.
      if (archivo.existia && archivo.copia != std::string(kAntes) + archivo.tabla + ".DBF")
        Danado("guarda la tabla " + archivo.tabla + " con otro nombre");
    }
    return;
  }
  // front() needs at least one file; LeerIndice has already refused an index with none before
  // calling this.
  const ArchivoCopiado& archivo = registro.archivos.front();
  if (registro.archivos.size() != 1 || !archivo.existia) Danado("no guarda un archivo de SAGA que se pueda poner de nuevo");
  // Paths are compared after lexical normalization, so "d/./f" matches "d/f". The copy must be
  // "antes/" plus that file's own name.
  if (archivo.ruta.lexically_normal() != registro.archivo.lexically_normal() ||
      archivo.copia != std::string(kAntes) + platform::Utf8(archivo.ruta.filename())) {
    Danado("no nombra como archivo sustituido " + platform::Quoted(registro.archivo) +
           ", el archivo de SAGA de esa transferencia, con la copia de su nombre");
  }
}

}  // namespace

std::string EscribirIndice(const Registro& registro) {
  std::string out;
  records::AppendRecord(out, {kPrimeraLineaDelIndice});
  records::AppendRecord(out, {"fecha", registro.fecha});
  records::AppendRecord(out, {"direccion", registro.direccion});
  records::AppendRecord(out, {"archivo", platform::Utf8(registro.archivo)});
  records::AppendRecord(out, {"carpeta", platform::Utf8(registro.carpeta)});
  records::AppendRecord(out, {"resultado", registro.resultado});
  records::AppendRecord(out, {"avisos", records::Number(registro.avisos)});
  // Left out when empty; the reader then leaves these fields empty.
  if (!registro.sustitucion.empty()) records::AppendRecord(out, {"sustitucion", registro.sustitucion});
  if (!registro.deshace.empty()) records::AppendRecord(out, {"deshace", registro.deshace});
  for (const ArchivoCopiado& a : registro.archivos) {
    // An "after" not known is written "-".
    const bool despuesConocido = a.queda && !a.sha256Despues.empty();
    // A std::string, so that the ternaries below have one type when the other branch is the string
    // records::Number returns.
    const std::string nada(records::kNothing);
    records::AppendRecord(
        out, {"sustituido", a.tabla.empty() ? records::kNothing : std::string_view(a.tabla), platform::Utf8(a.ruta),
              a.existia ? std::string_view(a.copia) : records::kNothing, a.existia ? "1" : "0",
              a.existia ? records::Number(a.tamanoAntes) : nada,
              a.existia ? std::string_view(a.sha256Antes) : records::kNothing, a.queda ? "1" : "0",
              despuesConocido ? records::Number(a.tamanoDespues) : nada,
              despuesConocido ? std::string_view(a.sha256Despues) : records::kNothing});
  }
  return out;
}

Registro LeerIndice(std::string_view texto) {
  bool completo = false;
  const std::vector<records::Line> lineas = records::Lines(texto, &completo);
  if (lineas.empty() || lineas[0].number != 1 ||
      (lineas[0].text != kPrimeraLineaDelIndice && lineas[0].text != kVersion1)) {
    throw pontexa::Error("no es un índice de copia de Pontexa (no empieza por '" +
                         std::string(kPrimeraLineaDelIndice) + "')");
  }
  // Checked after the header, so a file that is not an index is never reported as a damaged one.
  if (!completo) Danado("la última línea está cortada");
  Registro registro;
  // Cleared so the Registro's own default never stands in for a missing "resultado" line.
  registro.resultado.clear();
  bool conFecha = false, conDireccion = false, conResultado = false;
  for (std::size_t i = 1; i < lineas.size(); ++i) {
    const std::vector<std::string_view> campos = records::Fields(lineas[i].text);
    const std::string_view clave = campos[0];
    // Each "sustituido" line adds one file; every other key is a single value, and a repeated key
    // keeps its last value.
    if (clave == "sustituido") {
      registro.archivos.push_back(LeerSustituido(campos));
      continue;
    }
    if (campos.size() != 2) Danado("la línea " + records::Shown(clave) + " no tiene un solo valor");
    std::string valor = Valor(campos[1]);
    if (clave == "fecha") {
      registro.fecha = std::move(valor);
      conFecha = true;
    } else if (clave == "direccion") {
      if (valor != "exportar" && valor != "importar" && valor != "deshacer")
        Danado("dirección desconocida " + records::Shown(valor));
      registro.direccion = std::move(valor);
      conDireccion = true;
    } else if (clave == "archivo") {
      // The archivo and carpeta lines are not required, unlike fecha, direccion and resultado.
      registro.archivo = platform::PathFromUtf8(valor);
    } else if (clave == "carpeta") {
      registro.carpeta = platform::PathFromUtf8(valor);
    } else if (clave == "resultado") {
      if (valor != kResultadoCorrecto && valor != kResultadoSinTerminar)
        Danado("resultado desconocido " + records::Shown(valor));
      registro.resultado = std::move(valor);
      conResultado = true;
    } else if (clave == "avisos") {
      // Parsed as a 64-bit number and narrowed to size_t.
      registro.avisos = static_cast<std::size_t>(Numero(valor, "avisos"));
    } else if (clave == "sustitucion") {
      // Any non-empty run of lowercase hex digits; its length is not fixed.
      if (!records::IsLowerHex(valor, valor.size()) || valor.empty()) Danado("una sustitución mal escrita");
      registro.sustitucion = std::move(valor);
    } else if (clave == "deshace") {
      registro.deshace = std::move(valor);
    }
    // Fields a later version adds are skipped: its entries stay listed.
  }
  if (!conFecha || !conDireccion || !conResultado) Danado("le falta la fecha, la dirección o el resultado");
  if (registro.archivos.empty()) Danado("no dice qué archivos se sustituyeron");
  // One kind per entry: the six tables or the SAGA file.
  for (const ArchivoCopiado& archivo : registro.archivos) {
    // Every line must agree with the first: all tables, or all the SAGA file.
    if (archivo.tabla.empty() != registro.archivos.front().tabla.empty()) Danado("mezcla tablas y el archivo de SAGA");
  }
  // Run last, once the entry is known to be of one kind: an empty table on the first file picks
  // the import check.
  ComprobarQueNombraLoSuyo(registro);
  return registro;
}

}  // namespace pontexa::transferencia
