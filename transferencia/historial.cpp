/*
 * Renders the copy store's history for the user, either as JSON through nlohmann's ordered_json or
 * as Spanish text. EscribirHistorial lists the entries in the order given, numbered from 1, and
 * those numbers are the ones its closing hint passes to `historial N` and `deshacer N`.
 * EscribirTransferencia details one entry, with each replaced file's state before and after and
 * the entry's kept warnings. EscribirDeshecho tells what an undo put back or removed. An entry
 * whose index could not be read is still listed, with its problem in place of its fields.
 */
#include "transferencia/historial.h"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

using Json = nlohmann::ordered_json;

// Every text through the library; bytes that are not UTF-8 (a Linux path
// may hold any) become U+FFFD, as in the dry run's JSON.
std::string Texto(const Json& documento) {
  return documento.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Ruta(const fs::path& ruta) { return platform::Utf8(ruta); }

// "2026-12-13T13:45:12Z" as "2026-12-13 13:45:12 UTC".
std::string FechaLegible(const std::string& fecha) {
  // Only the exact 20-character UTC form is reshaped: for "2026-12-13T13:45:12Z", substr(0,10)
  // gives the date and substr(11,8) gives "13:45:12". Any other text is returned unchanged.
  if (fecha.size() == 20 && fecha[10] == 'T' && fecha[19] == 'Z') {
    return fecha.substr(0, 10) + " " + fecha.substr(11, 8) + " UTC";
  }
  return fecha;
}

// Singular only for exactly one, so 0 gives "0 avisos".
std::string Avisos(std::size_t n) { return std::to_string(n) + (n == 1 ? " aviso" : " avisos"); }

std::string_view QueSustituyo(const Registro& registro) {
  return registro.SustituyoTablas() ? "las tablas" : "el archivo de SAGA";
}

// `numero` is the caller's 1-based position. A damaged entry carries only numero, copia and error;
// an empty `deshace` becomes JSON null rather than "".
Json Campos(const Entrada& entrada, std::size_t numero) {
  Json campos{{"numero", numero}, {"copia", Ruta(entrada.carpeta)}};
  if (!entrada.registro) {
    campos["error"] = entrada.problema;
    return campos;
  }
  const Registro& r = *entrada.registro;
  campos["fecha"] = r.fecha;
  campos["direccion"] = r.direccion;
  campos["archivo"] = Ruta(r.archivo);
  campos["carpeta"] = Ruta(r.carpeta);
  campos["resultado"] = r.resultado;
  campos["avisos"] = r.avisos;
  campos["deshace"] = r.deshace.empty() ? Json() : Json(r.deshace);
  return campos;
}

// An empty SHA-256 means the transfer did not finish and its size was never written, so size and
// hash are both null rather than a misleading 0. A file that did not exist is null as a whole.
Json Estado(bool existe, std::uint64_t tamano, const std::string& sha, const std::string& copia) {
  if (!existe) return nullptr;
  Json estado{{"tamaño", sha.empty() ? Json() : Json(tamano)}, {"sha256", sha.empty() ? Json() : Json(sha)}};
  if (!copia.empty()) estado["copia"] = copia;
  return estado;
}

void EstadoTexto(std::string_view cuando, bool existe, std::uint64_t tamano, const std::string& sha,
                 std::ostream& salida) {
  salida << "    " << cuando;
  if (!existe) {
    salida << "no existía\n";
  } else if (sha.empty()) {
    salida << "sin anotar (la transferencia no terminó)\n";
  } else {
    salida << tamano << " bytes, SHA-256 " << sha << '\n';
  }
}

}  // namespace

void EscribirHistorial(const fs::path& almacen, const std::vector<Entrada>& entradas, Formato formato,
                       std::ostream& salida) {
  if (formato == Formato::Json) {
    Json transferencias = Json::array();
    // i + 1 gives the same numbering as the text listing below.
    for (std::size_t i = 0; i < entradas.size(); ++i) transferencias.push_back(Campos(entradas[i], i + 1));
    salida << Texto(Json{{"copias", Ruta(almacen)}, {"transferencias", std::move(transferencias)}});
    return;
  }
  if (entradas.empty()) {
    salida << "No hay ninguna transferencia guardada en " << platform::Quoted(almacen) << ".\n";
    return;
  }
  salida << "Transferencias guardadas en " << platform::Quoted(almacen) << ", la última primero:\n";
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const Entrada& entrada = entradas[i];
    const std::string numero = std::to_string(i + 1);
    // Right-aligns the number in three columns: "7" gets two spaces, "123" none, and longer
    // numbers get no padding.
    salida << std::string(numero.size() < 3 ? 3 - numero.size() : 0, ' ') << numero << "  ";
    if (!entrada.registro) {
      salida << "copia dañada " << platform::Quoted(entrada.carpeta) << ": " << entrada.problema << '\n';
      continue;
    }
    const Registro& r = *entrada.registro;
    salida << FechaLegible(r.fecha) << "  " << r.direccion << "  " << r.resultado << ", " << Avisos(r.avisos) << '\n'
           << "     archivo de SAGA " << platform::Quoted(r.archivo) << ", carpeta de intercambio "
           << platform::Quoted(r.carpeta) << '\n';
  }
  // The limit is in bytes; shifting by 30 gives whole GiB, rounded down.
  salida << "Se guardan las últimas " << kCopiasGuardadas << " transferencias terminadas y todas las de los últimos "
         << kDiasGuardados << " días, mientras no ocupen más de " << (kLimiteDeCopias >> 30) << " GB.\n"
         << "Para ver una: pontexa-cli historial N; para poner de nuevo lo que sustituyó: pontexa-cli deshacer N\n";
}

void EscribirTransferencia(std::size_t numero, const Entrada& entrada, Formato formato, std::ostream& salida) {
  if (formato == Formato::Json) {
    Json documento = Campos(entrada, numero);
    if (entrada.registro) {
      Json sustituidos = Json::array();
      for (const ArchivoCopiado& a : entrada.registro->archivos) {
        // The JSON names the kept copy through RutaDeLaCopia with an empty folder, where the text
        // form passes entrada.carpeta.
        sustituidos.push_back(Json{{"tabla", a.tabla.empty() ? Json() : Json(a.tabla)},
                                   {"ruta", Ruta(a.ruta)},
                                   {"antes", Estado(a.existia, a.tamanoAntes, a.sha256Antes,
                                                    a.existia ? Ruta(RutaDeLaCopia({}, a)) : std::string())},
                                   {"despues", Estado(a.queda, a.tamanoDespues, a.sha256Despues, {})}});
      }
      documento["sustituidos"] = std::move(sustituidos);
      const std::optional<std::string> informe = AvisosEnJson(entrada.carpeta);
      // A report that AvisosEnJson does not return becomes null.
      documento["informe"] = informe ? Json::parse(*informe) : Json();
    }
    salida << Texto(documento);
    return;
  }
  salida << "Transferencia número " << numero << ", copia en " << platform::Quoted(entrada.carpeta) << '\n';
  if (!entrada.registro) {
    salida << "La copia está dañada: " << entrada.problema << '\n';
    return;
  }
  const Registro& r = *entrada.registro;
  salida << "Fecha y hora: " << FechaLegible(r.fecha) << "\nDirección: " << r.direccion
         << "\nArchivo de SAGA: " << platform::Quoted(r.archivo)
         << "\nCarpeta de intercambio: " << platform::Quoted(r.carpeta) << "\nResultado: " << r.resultado << '\n';
  if (!r.deshace.empty()) salida << "Deshizo la transferencia de la copia '" << r.deshace << "'\n";
  salida << "Sustituyó " << QueSustituyo(r) << ":\n";
  for (const ArchivoCopiado& a : r.archivos) {
    salida << "  " << (a.tabla.empty() ? "" : a.tabla + " ") << platform::Quoted(a.ruta) << '\n';
    EstadoTexto("antes:   ", a.existia, a.tamanoAntes, a.sha256Antes, salida);
    if (a.existia) salida << "             guardado en " << platform::Quoted(RutaDeLaCopia(entrada.carpeta, a)) << '\n';
    // `queda` is tested here, so EstadoTexto is passed true and only has to tell a recorded state
    // from one left unrecorded.
    if (a.queda) {
      EstadoTexto("después: ", true, a.tamanoDespues, a.sha256Despues, salida);
    } else {
      salida << "    después: no existe\n";
    }
  }
  const std::optional<std::string> avisos = AvisosEnTexto(entrada.carpeta);
  // A count of zero wins even when a report file exists. Otherwise the kept text is printed, or
  // just the count when that text cannot be read.
  if (r.avisos == 0) {
    salida << "Sin avisos\n";
  } else if (avisos) {
    salida << *avisos;
  } else {
    salida << Avisos(r.avisos) << " (su informe no se puede leer)\n";
  }
  salida << "Para poner de nuevo lo que sustituyó: pontexa-cli deshacer " << numero << '\n';
}

void EscribirDeshecho(const ResultadoDeshacer& resultado, std::ostream& salida) {
  for (const fs::path& ruta : resultado.puestos) salida << "Restaurado: " << platform::Quoted(ruta) << '\n';
  for (const fs::path& ruta : resultado.quitados) {
    salida << "Quitado (no existía antes): " << platform::Quoted(ruta) << '\n';
  }
  // The undo's own copy is shown with its number so that the undo itself can be undone.
  if (resultado.copia) {
    salida << "Lo sustituido se guarda en " << platform::Quoted(resultado.copia->carpeta) << " (pontexa-cli deshacer "
           << resultado.copia->numero << " lo vuelve a poner)\n";
  }
}

}  // namespace pontexa::transferencia
