/*
 * Turns the transfer store's entries, their Registro, an undo's PlanDeDeshacer and its
 * ResultadoDeshacer into Spanish sentences for the window of past transfers. Helpers in the
 * unnamed namespace shape the pieces: numbers with padding or grouping, the stored UTC stamp on
 * the local clock, a transfer named as a title or inside a sentence, and files named as paths or
 * as names in one folder. The public functions assemble each text from those pieces in an
 * ostringstream and keep nothing between calls. The three undo texts dereference
 * plan.entrada.registro, so they need a plan for an entry that is not damaged.
 */
#include "app/copias_en_palabras.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>

#include "platform/process.h"
#include "platform/utf8_path.h"

namespace pontexa::app {

namespace {

namespace fs = std::filesystem;
using transferencia::ArchivoCopiado;
using transferencia::Entrada;
using transferencia::PlanDeDeshacer;
using transferencia::Registro;

// Twenty-four characters hold any long long, so to_chars has room. Shorter results are padded with
// leading zeros up to `ancho`, so Cifras(7, 2) gives "07".
std::string Cifras(long long valor, int ancho = 0) {
  char cifras[24];
  const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
  std::string texto(cifras, fin);
  if (static_cast<int>(texto.size()) < ancho) texto.insert(0, static_cast<std::size_t>(ancho) - texto.size(), '0');
  return texto;
}

// "3.120 bytes": thousands grouped as a Spanish reader groups them.
std::string Bytes(std::uint64_t bytes) {
  const std::string cifras = Cifras(static_cast<long long>(bytes));
  std::string agrupadas;
  for (std::size_t i = 0; i < cifras.size(); ++i) {
    if (i > 0 && (cifras.size() - i) % 3 == 0) agrupadas += '.';
    agrupadas += cifras[i];
  }
  agrupadas += bytes == 1 ? " byte" : " bytes";
  return agrupadas;
}

// Only the exact 20-character shape is accepted, and each field must parse to its last digit.
// ymd.ok() rejects days such as 30 February, and second 60 is let through and adds to the next
// minute.
std::optional<std::int64_t> SegundosDesde1970(const std::string& fecha) {
  // 2026-12-13T13:45:12Z
  if (fecha.size() != 20 || fecha[4] != '-' || fecha[7] != '-' || fecha[10] != 'T' || fecha[13] != ':' ||
      fecha[16] != ':' || fecha[19] != 'Z') {
    return std::nullopt;
  }
  const auto numero = [&](std::size_t desde, std::size_t largo) -> std::optional<int> {
    int n = 0;
    const auto [fin, error] = std::from_chars(fecha.data() + desde, fecha.data() + desde + largo, n);
    if (error != std::errc() || fin != fecha.data() + desde + largo) return std::nullopt;
    return n;
  };
  const auto ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
  const auto hora = numero(11, 2), minuto = numero(14, 2), segundo = numero(17, 2);
  if (!ano || !mes || !dia || !hora || !minuto || !segundo) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{*ano}, month{static_cast<unsigned>(*mes)}, day{static_cast<unsigned>(*dia)}};
  if (!ymd.ok() || *hora > 23 || *minuto > 59 || *segundo > 60) return std::nullopt;
  const sys_seconds momento = sys_days{ymd} + hours{*hora} + minutes{*minuto} + seconds{*segundo};
  return momento.time_since_epoch().count();
}

// Any direction other than the two transfer directions is an undo.
std::string QueFue(const Registro& registro) {
  if (registro.direccion == "exportar") return "Exportación a Mirvane";
  if (registro.direccion == "importar") return "Importación a SAGA";
  return "Vuelta atrás";
}

// "la exportación del 13/12/2026 14:45:12", to name it inside a sentence;
// the date and the time kept on one line (a no-break space between them).
std::string Nombrada(const Registro& registro) {
  const char* que = registro.direccion == "exportar"   ? "la exportación"
                    : registro.direccion == "importar" ? "la importación"
                                                       : "la vuelta atrás";
  std::string fecha = FechaLocal(registro.fecha);
  // Only the first space, the one between date and time, becomes a no-break space. A stamp that
  // FechaLocal returned unchanged has no space, so nothing is replaced.
  if (const std::size_t blanco = fecha.find(' '); blanco != std::string::npos) fecha.replace(blanco, 1, "\u00a0");
  return std::string(que) + " del " + fecha;
}

std::string Ruta(const fs::path& ruta) { return platform::Quoted(ruta); }

// "'/q/ASIGNOMT.DBF'" for one file; "ASIGNOMT.DBF, PROFT.DBF y AULAT.DBF en
// '/q'" for several in one folder.
std::string Archivos(const std::vector<fs::path>& archivos) {
  // A single file or files in different folders get each full quoted path. Several files in one
  // folder get their bare names and the folder once.
  if (EnUnaCarpeta(archivos)) return NombresDe(archivos) + " en " + Ruta(archivos.front().parent_path());
  std::vector<std::string> rutas;
  for (const fs::path& archivo : archivos) rutas.push_back(Ruta(archivo));
  return EnumerarNombres(rutas);
}

// One file the transfer replaced, with its place and what became of it.
std::string LineaDeArchivo(const ArchivoCopiado& archivo) {
  // A file that existed shows its size before the transfer, with a note when `queda` is false. A
  // file that did not exist is noted as one that «Deshacer» removes.
  std::string linea = "  " + Ruta(archivo.ruta);
  if (archivo.existia) {
    linea += " (" + Bytes(archivo.tamanoAntes) + (archivo.queda ? ")" : "; se quitó, porque no existía antes)");
  } else {
    linea += " (no existía antes; «Deshacer» lo quita)";
  }
  return linea;
}

// What changed files mean for the school: who saved them since.
std::string QuienLosCambio(const Registro& registro, std::size_t cambiados) {
  // The wording depends on whether the record replaced tables (Mirvane saved them) or the SAGA
  // file. The count only chooses between singular and plural.
  if (registro.SustituyoTablas()) {
    return std::string("Eso quiere decir que Mirvane guardó ") + (cambiados == 1 ? "esa tabla" : "esas tablas") +
           " después de la transferencia: por ejemplo, los días y las horas que se pusieron en Mirvane, o el horario "
           "que resolvió.";
  }
  return "Eso quiere decir que el archivo de SAGA se guardó de nuevo después de la transferencia: SAGA, otra "
         "importación u otro programa lo cambió.";
}

// Added only for records that replaced tables, in the undo question and in the refusal.
const char* const kCierreMirvane = "Cierre Mirvane antes de seguir: tiene las tablas abiertas.";

}  // namespace

// {"a","b","c"} gives "a, b y c", one name stands alone, and an empty list gives "". The last name
// is joined with " y " and the others with ", ".
std::string EnumerarNombres(const std::vector<std::string>& nombres) {
  std::string texto;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    texto += (i == 0 ? "" : i + 1 == nombres.size() ? " y " : ", ") + nombres[i];
  }
  return texto;
}

std::string NombresDe(const std::vector<fs::path>& archivos) {
  std::vector<std::string> nombres;
  for (const fs::path& archivo : archivos) nombres.push_back(platform::Utf8(archivo.filename()));
  return EnumerarNombres(nombres);
}

// Empty lists and single files give false, so a lone file keeps its full path in Archivos.
bool EnUnaCarpeta(const std::vector<fs::path>& archivos) {
  return archivos.size() > 1 && std::all_of(archivos.begin(), archivos.end(), [&](const fs::path& archivo) {
           return archivo.parent_path() == archivos.front().parent_path();
         });
}

// The text comes back unchanged when it does not parse or the platform cannot give a local time.
// The header's "2026-12-13T13:45:12Z" becomes "13/12/2026 14:45:12" on a clock one hour ahead,
// with every field zero-padded and the year to four digits.
std::string FechaLocal(const std::string& fechaUtc) {
  const std::optional<std::int64_t> segundos = SegundosDesde1970(fechaUtc);
  if (!segundos) return fechaUtc;
  const std::optional<platform::LocalTime> local = platform::ToLocalTime(*segundos);
  if (!local) return fechaUtc;
  return Cifras(local->day, 2) + "/" + Cifras(local->month, 2) + "/" + Cifras(local->year, 4) + " " +
         Cifras(local->hour, 2) + ":" + Cifras(local->minute, 2) + ":" + Cifras(local->second, 2);
}

// A damaged entry fills only the kind column and, in the folder column, the entry's own folder
// rather than an exchange folder, and it is never offered for undo.
FilaDeCopia FilaDe(const Entrada& entrada) {
  if (!entrada.registro) return {"", "Copia dañada", "", "", "", platform::Utf8(entrada.carpeta), false};
  const Registro& r = *entrada.registro;
  return {FechaLocal(r.fecha),
          QueFue(r),
          r.Terminado() ? "Terminada" : "Sin terminar",
          Cifras(static_cast<long long>(r.avisos)),
          platform::Utf8(r.archivo),
          platform::Utf8(r.carpeta),
          true};
}

// The byte limit is shifted right by 30, which divides it by 2^30 and rounds down, so a limit of
// 5·2^30 bytes reads "5 GB".
std::string ExplicacionDelAlmacen(const fs::path& almacen) {
  std::ostringstream texto;
  texto << "Cada exportación e importación guarda aquí lo que sustituyó; «Deshacer» lo vuelve a poner. Se guardan "
           "las últimas "
        << transferencia::kCopiasGuardadas << " transferencias terminadas y todas las de los últimos "
        << transferencia::kDiasGuardados << " días, mientras no ocupen más de " << (transferencia::kLimiteDeCopias >> 30)
        << " GB, en " << Ruta(almacen) << ".";
  return texto.str();
}

std::string SinCopias() {
  return "Todavía no hay ninguna transferencia guardada: la primera exportación o importación guardará aquí lo que "
         "sustituya.";
}

// A damaged entry gets only its problem and its folder.
std::string DetalleDe(const Entrada& entrada, const std::vector<Entrada>& todas) {
  std::ostringstream texto;
  if (!entrada.registro) {
    texto << "Copia dañada: " << entrada.problema << ".\nSu carpeta: " << Ruta(entrada.carpeta)
          << ".\n\nUna copia dañada no se puede deshacer: no se sabe con seguridad qué guarda. Se deja como está, "
             "para que un técnico la mire.\n";
    return texto.str();
  }
  const Registro& r = *entrada.registro;
  texto << QueFue(r) << " del " << FechaLocal(r.fecha) << "\n";
  if (!r.deshace.empty()) {
    // The undone transfer is looked up by name among all entries. If it is gone or is itself
    // damaged, a general sentence is written instead of its name.
    const auto deshecha = std::find_if(todas.begin(), todas.end(), [&](const Entrada& e) { return e.Nombre() == r.deshace; });
    if (deshecha != todas.end() && deshecha->registro) {
      texto << "Volvió a poner lo que había antes de " << Nombrada(*deshecha->registro) << ".\n";
    } else {
      texto << "Volvió a poner lo que había antes de otra transferencia, que ya no está en la lista.\n";
    }
  }
  texto << "Archivo de SAGA: " << Ruta(r.archivo) << "\nCarpeta de intercambio: " << Ruta(r.carpeta) << "\n";
  if (r.Terminado()) {
    texto << "Resultado: terminada.\n";
  } else {
    texto << "Resultado: sin terminar. Se interrumpió cuando ya estaba sustituyendo, o no pudo anotar que había "
             "terminado; lo que había antes está guardado igualmente.\n";
  }
  texto << "\n" << (r.SustituyoTablas() ? "Sustituyó estas tablas" : "Sustituyó el archivo de SAGA");
  // The folder of the kept copies is taken from the first file that existed, since files that did
  // not exist have no copy.
  const auto guardado = std::find_if(r.archivos.begin(), r.archivos.end(), [](const ArchivoCopiado& a) { return a.existia; });
  if (guardado != r.archivos.end()) {
    texto << "; lo que había se guarda en " << Ruta(transferencia::RutaDeLaCopia(entrada.carpeta, *guardado).parent_path());
  }
  texto << ":\n";
  for (const ArchivoCopiado& archivo : r.archivos) {
    // Files that neither existed before nor remain are left out of the list.
    if (archivo.existia || archivo.queda) texto << LineaDeArchivo(archivo) << "\n";
  }
  texto << "\n";
  // With warnings, the entry's own report is shown as the final message showed it. If the report
  // cannot be read, only the count is given.
  if (r.avisos == 0) {
    texto << "Sin avisos.\n";
  } else if (const std::optional<std::string> avisos = transferencia::AvisosEnTexto(entrada.carpeta)) {
    texto << *avisos;
  } else {
    texto << r.avisos << (r.avisos == 1 ? " aviso" : " avisos") << " (su informe no se puede leer).\n";
  }
  return texto.str();
}

std::string PreguntaDeDeshacer(const PlanDeDeshacer& plan) {
  const Registro& r = *plan.entrada.registro;
  std::ostringstream texto;
  texto << "¿Volver a poner lo que había antes de " << Nombrada(r) << "?\n\n";
  // Each list sets its own number, so two files put back and one removed read "Se pondrán…, tal
  // como estaban" and "Se quitará…, que no existía".
  const bool variasPuestas = plan.poner.size() > 1, variasQuitadas = plan.quitar.size() > 1;
  if (!plan.poner.empty()) {
    texto << (variasPuestas ? "Se pondrán de nuevo " : "Se pondrá de nuevo ") << Archivos(plan.poner)
          << (variasPuestas ? ", tal como estaban.\n" : ", tal como estaba.\n");
  }
  if (!plan.quitar.empty()) {
    texto << (variasQuitadas ? "Se quitarán " : "Se quitará ") << Archivos(plan.quitar)
          << (variasQuitadas ? ", que no existían" : ", que no existía") << " antes.\n";
  }
  if (r.SustituyoTablas()) texto << kCierreMirvane << "\n";
  texto << "\nLo que hay ahora no se pierde: se guarda una copia, que aparecerá la primera de esta lista como «Vuelta "
           "atrás», así que esto también se puede deshacer.";
  return texto.str();
}

// The number of changed files sets the singular or plural of each clause, and the name of the
// transfer appears twice: what is undone and what is overwritten.
std::string RechazoPorCambios(const PlanDeDeshacer& plan, const std::vector<fs::path>& cambiados) {
  const Registro& r = *plan.entrada.registro;
  std::ostringstream texto;
  texto << "No se ha deshecho nada: después de " << Nombrada(r)
        << (cambiados.size() == 1 ? " ha cambiado " : " han cambiado ") << Archivos(cambiados) << ".\n"
        << QuienLosCambio(r, cambiados.size()) << "\n\n«" << kDeshacerDeTodosModos << "» pone igualmente lo que había antes de "
        << Nombrada(r) << ", y lo que se guardó después en " << (cambiados.size() == 1 ? "ese archivo" : "esos archivos")
        << " deja de estar en " << (cambiados.size() == 1 ? "él" : "ellos")
        << ". No se pierde del todo: antes se guarda una copia de lo que hay ahora, que aparecerá la primera de esta "
           "lista como «Vuelta atrás», y deshaciéndola se recupera.";
  if (r.SustituyoTablas()) texto << "\n\n" << kCierreMirvane;
  return texto.str();
}

std::string FinDeDeshacer(const PlanDeDeshacer& plan, const transferencia::ResultadoDeshacer& hecho) {
  std::ostringstream texto;
  texto << "Hecho: ha vuelto lo que había antes de " << Nombrada(*plan.entrada.registro) << ".\n";
  if (!hecho.puestos.empty()) texto << "Puesto de nuevo: " << Archivos(hecho.puestos) << ".\n";
  if (!hecho.quitados.empty()) texto << "Quitado, porque no existía antes: " << Archivos(hecho.quitados) << ".\n";
  // Without a copy no closing sentence is added. A copy with an empty problem means what was there
  // is saved as a new undo, and otherwise its problem text is shown as it stands.
  if (hecho.copia && hecho.copia->problema.empty()) {
    texto << "Lo que había hasta ahora está guardado: es la primera de la lista, «Vuelta atrás», y se puede deshacer "
             "igual.";
  } else if (hecho.copia) {
    texto << hecho.copia->problema;
  }
  return texto.str();
}

}  // namespace pontexa::app
