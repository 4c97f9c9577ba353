/*
 * Turns a transfer's Resultado and Informe into what people and scripts read: a finished run's
 * summary, its grouped warnings, and a dry run's report as text or JSON. Both dry-run writers
 * branch on the direction, the export showing per-table counts and the import showing the new
 * section's counts and how it differs from the file's. The verdict comes from the observer's
 * counts alone, so errors outrank warnings whatever the lists hold. EscribirComprobacion only
 * picks the writer, and the text writer reuses EscribirAvisos so both reports group warnings the
 * same way.
 */
#include "transferencia/presentacion.h"

#include <string>
#include <string_view>

#include "platform/utf8_path.h"

namespace pontexa::transferencia {

namespace {

// Quotes the text through AnadirJson into a fresh string so it can be streamed inside one chain of
// <<.
std::string Json(std::string_view texto) {
  std::string out;
  AnadirJson(out, texto);
  return out;
}

// Singular only for exactly 1: both 0 and 34 give " registros".
const char* Registros(std::size_t n) { return n == 1 ? " registro" : " registros"; }

// Any error wins: errores 2 with avisos 5 gives "error", and errores 0 with avisos 3 gives
// "con_avisos". ComprobacionTexto compares against these exact strings, so they must stay in step.
std::string_view Veredicto(const Resultado& resultado) {
  if (resultado.errores > 0) return "error";
  return resultado.avisos == 0 ? "correcto" : "con_avisos";
}

bool EsExportacion(const Resultado& resultado) { return resultado.direccion == Direccion::Exportar; }

void ComprobacionJson(const Resultado& resultado, const Informe& informe, std::ostream& salida) {
  salida << "{\n  \"direccion\": " << Json(EsExportacion(resultado) ? "exportar" : "importar")
         << ",\n  \"archivo\": " << Json(platform::Utf8(resultado.archivo))
         << ",\n  \"resultado\": " << Json(Veredicto(resultado)) << ",\n  \"errores\": ";
  informe.Errores().EscribirJson(salida);
  salida << ",\n  \"avisos\": ";
  informe.Avisos().EscribirJson(salida);
  if (EsExportacion(resultado)) {
    salida << ",\n  \"tablas\": {";
    // No comma goes before the first pair, so an empty list yields "tablas": {} and three tables
    // yield two separators.
    for (std::size_t i = 0; i < resultado.tablas.size(); ++i) {
      salida << (i ? ", " : "") << Json(resultado.tablas[i].first) << ": " << resultado.tablas[i].second;
    }
    salida << "},\n  \"codigos_cambiados\": ";
    informe.CodigosCambiados().EscribirJson(salida);
  } else {
    const importacion::ResumenImportacion& r = resultado.seccion;
    // Without recorded changes, a default-constructed CambiosHorario is written, so the cambios
    // keys appear in every import report, whether or not the run was complete.
    const importacion::CambiosHorario c = resultado.cambios.value_or(importacion::CambiosHorario{});
    salida << ",\n  \"dias\": " << r.dias << ",\n  \"intervalos\": " << r.intervalos
           << ",\n  \"sesiones\": {\"colocadas\": " << r.entradas << ", \"sin_colocar\": " << r.sinColocar
           << "},\n  \"cambios\": {\"entradas_antes\": " << c.antes << ", \"entradas_despues\": " << c.despues
           << ", \"añadidas\": " << c.anadidas << ", \"quitadas\": " << c.quitadas << "}";
  }
  salida << "\n}\n";
}

void ComprobacionTexto(const Resultado& resultado, const Informe& informe, std::ostream& salida) {
  salida << "Comprobación de la " << (EsExportacion(resultado) ? "exportación" : "importación") << " de "
         << platform::Quoted(resultado.archivo) << " (no se ha escrito nada)\n";
  // What stops the transfer is what the user must read first.
  informe.Errores().EscribirTexto("Errores que detendrían la transferencia", salida);
  if (EsExportacion(resultado)) {
    // Tables are listed only when they would really be written, so a stopped run or one with
    // errors shows none here.
    if (resultado.completa && resultado.errores == 0) {
      salida << "Tablas que se escribirían:\n";
      for (const auto& [tabla, registros] : resultado.tablas) {
        salida << "  " << tabla << ": " << registros << Registros(registros) << '\n';
      }
    }
  } else if (resultado.completa) {
    // The import's counts appear only when the dry run ran to its end, unlike in the JSON report.
    const importacion::ResumenImportacion& r = resultado.seccion;
    const importacion::CambiosHorario c = resultado.cambios.value_or(importacion::CambiosHorario{});
    salida << "Días leídos: " << r.dias << "; intervalos: " << r.intervalos << '\n'
           << "Sesiones colocadas: " << r.entradas << "; sin colocar: " << r.sinColocar << '\n'
           << "Sección time-tables: " << c.antes << " entradas ahora, " << c.despues << " después; " << c.anadidas
           << " añadidas, " << c.quitadas << " quitadas\n";
  }
  EscribirAvisos(informe, salida);
  const std::string_view veredicto = Veredicto(resultado);
  // Maps the JSON verdict back to words, so the text and JSON reports cannot disagree.
  salida << "Resultado: "
         << (veredicto == "error" ? "fallaría" : veredicto == "con_avisos" ? "correcto, con avisos" : "correcto")
         << '\n';
}

}  // namespace

void EscribirResumen(const Resultado& resultado, std::ostream& salida) {
  if (EsExportacion(resultado)) {
    for (const auto& [tabla, registros] : resultado.tablas) {
      salida << tabla << ": " << registros << Registros(registros) << '\n';
    }
    return;
  }
  // An import prints every count of the new section on a single line instead of one line per
  // table.
  const importacion::ResumenImportacion& r = resultado.seccion;
  salida << "time-tables: " << r.dias << " días, " << r.intervalos << " intervalos, " << r.grupos << " grupos, "
         << r.miembros << " profesores, " << r.actividades << " actividades, " << r.entradas << " sesiones\n";
}

void EscribirAvisos(const Informe& informe, std::ostream& salida) {
  // One count for both lists, as the copy's index and `historial` count
  // them; the changed codes are one kind among the others.
  const std::size_t total = informe.CodigosCambiados().Total() + informe.Avisos().Total();
  if (total == 0) return;
  salida << "Avisos (" << total << "):\n";
  informe.CodigosCambiados().EscribirGrupos(salida);
  informe.Avisos().EscribirGrupos(salida);
}

// Any format other than Json falls through to the text report.
void EscribirComprobacion(const Resultado& resultado, const Informe& informe, Formato formato, std::ostream& salida) {
  if (formato == Formato::Json) {
    ComprobacionJson(resultado, informe, salida);
  } else {
    ComprobacionTexto(resultado, informe, salida);
  }
}

}  // namespace pontexa::transferencia
