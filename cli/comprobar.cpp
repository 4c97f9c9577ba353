#include "cli/comprobar.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "export/exportador.h"
#include "import/importador.h"
#include "platform/utf8_path.h"
#include "saga/document.h"
#include "tables/table_replacement.h"
#include "text/numbers.h"

namespace fs = std::filesystem;

namespace pontexa::cli {
namespace {

constexpr std::string_view kTituloCodigos = "Códigos cambiados para que no se repitan";

// What the dry run found besides its lists, whichever the direction.
struct Hallado {
  std::string direccion;
  std::string archivo;
  std::vector<std::pair<std::string, std::size_t>> tablas;  // export
  importacion::ComprobacionImportacion importacion;
};

std::string Json(std::string_view texto) {
  std::string out;
  AnadirJson(out, texto);
  return out;
}

std::string Resultado(const Informe& informe) {
  if (informe.Errores().Total() > 0) return "error";
  return informe.Avisos().Total() == 0 ? "correcto" : "con_avisos";
}

void ImprimirJson(const Hallado& hallado, const Informe& informe, std::ostream& salida) {
  salida << "{\n  \"direccion\": " << Json(hallado.direccion) << ",\n  \"archivo\": " << Json(hallado.archivo)
         << ",\n  \"resultado\": " << Json(Resultado(informe)) << ",\n  \"errores\": ";
  informe.Errores().EscribirJson(salida);
  salida << ",\n  \"avisos\": ";
  informe.Avisos().EscribirJson(salida);
  if (hallado.direccion == "exportar") {
    salida << ",\n  \"tablas\": {";
    for (std::size_t i = 0; i < hallado.tablas.size(); ++i) {
      salida << (i ? ", " : "") << Json(hallado.tablas[i].first) << ": " << hallado.tablas[i].second;
    }
    salida << "},\n  \"codigos_cambiados\": ";
    informe.CodigosCambiados().EscribirJson(salida);
  } else {
    const importacion::ResumenImportacion& r = hallado.importacion.resumen;
    const importacion::CambiosHorario& c = hallado.importacion.cambios;
    salida << ",\n  \"dias\": " << r.dias << ",\n  \"intervalos\": " << r.intervalos
           << ",\n  \"sesiones\": {\"colocadas\": " << r.entradas << ", \"sin_colocar\": " << r.sinColocar
           << "},\n  \"cambios\": {\"entradas_antes\": " << c.antes << ", \"entradas_despues\": " << c.despues
           << ", \"añadidas\": " << c.anadidas << ", \"quitadas\": " << c.quitadas << "}";
  }
  salida << "\n}\n";
}

void ImprimirTexto(const Hallado& hallado, const Informe& informe, std::ostream& salida) {
  salida << "Comprobación de la " << (hallado.direccion == "exportar" ? "exportación" : "importación") << " de '"
         << hallado.archivo << "' (no se ha escrito nada)\n";
  if (hallado.direccion == "exportar") {
    if (informe.Errores().Total() == 0) {
      salida << "Tablas que se escribirían:\n";
      for (const auto& [tabla, registros] : hallado.tablas) {
        salida << "  " << tabla << ": " << registros << (registros == 1 ? " registro" : " registros") << '\n';
      }
    }
    informe.CodigosCambiados().EscribirTexto(kTituloCodigos, salida);
  } else if (hallado.importacion.completa) {
    const importacion::ResumenImportacion& r = hallado.importacion.resumen;
    const importacion::CambiosHorario& c = hallado.importacion.cambios;
    salida << "Días leídos: " << r.dias << "; intervalos: " << r.intervalos << '\n'
           << "Sesiones colocadas: " << r.entradas << "; sin colocar: " << r.sinColocar << '\n'
           << "Sección time-tables: " << c.antes << " entradas ahora, " << c.despues << " después; " << c.anadidas
           << " añadidas, " << c.quitadas << " quitadas\n";
  }
  informe.Avisos().EscribirTexto("Avisos", salida);
  informe.Errores().EscribirTexto("Errores que detendrían la transferencia", salida);
  const std::string resultado = Resultado(informe);
  salida << "Resultado: "
         << (resultado == "error" ? "fallaría" : resultado == "con_avisos" ? "correcto, con avisos" : "correcto")
         << '\n';
}

// ---- the dry runs ---------------------------------------------------------

// The checks the real run makes before it starts, as errors of the report.
bool Previas(const fs::path& archivo, const fs::path& carpeta, Observador& observador) {
  std::error_code error;
  bool bien = true;
  if (!fs::is_regular_file(archivo, error)) {
    observador.Fallar({"archivo_inexistente", "No existe archivo", {DatoTexto("archivo", platform::Utf8(archivo))}});
    bien = false;
  }
  if (!fs::is_directory(carpeta, error)) {
    observador.Fallar({"carpeta_inexistente", "No existe la carpeta de intercambio " + platform::Quoted(carpeta),
                       {DatoTexto("carpeta", platform::Utf8(carpeta))}});
    bien = false;
  }
  return bien;
}

void ComprobarExportar(const fs::path& archivo, const fs::path& carpeta, Observador& observador, Hallado& hallado) {
  if (!Previas(archivo, carpeta, observador)) return;
  if (tables::InterruptedReplacementPending(carpeta)) {
    observador.Avisar({"reemplazo_pendiente",
                       "En la carpeta " + platform::Quoted(carpeta) +
                           " quedó a medias una sustitución de tablas; la exportación real la completará primero",
                       {DatoTexto("carpeta", platform::Utf8(carpeta))}});
  }
  try {
    const saga::Document documento = saga::Document::Load(archivo, saga::kReadOnly);
    hallado.tablas =
        exportacion::ComprobarExportacion(documento, carpeta, text::RegionalSettings::FromEnvironment(), observador)
            .registros;
  } catch (const pontexa::Error& error) {
    observador.Fallar({"error", error.what()});
  }
}

void ComprobarImportar(const fs::path& archivo, const fs::path& carpeta, Observador& observador, Hallado& hallado) {
  if (!Previas(archivo, carpeta, observador)) return;
  hallado.importacion =
      importacion::ComprobarImportacion(archivo, carpeta, text::RegionalSettings::FromEnvironment(), observador);
}

}  // namespace

int Comprobar(const std::string& direccion, const fs::path& archivo, const fs::path& carpeta, Formato formato,
              std::ostream& salida) {
  Hallado hallado;
  hallado.direccion = direccion;
  hallado.archivo = platform::Utf8(archivo);
  Informe informe(formato, /*seguirTrasErrores=*/true);
  if (direccion == "exportar") {
    ComprobarExportar(archivo, carpeta, informe, hallado);
  } else {
    ComprobarImportar(archivo, carpeta, informe, hallado);
  }
  if (formato == Formato::Json) {
    ImprimirJson(hallado, informe, salida);
  } else {
    ImprimirTexto(hallado, informe, salida);
  }
  salida.flush();
  return informe.Errores().Total() == 0 ? 0 : 1;
}

void ImprimirAvisos(const Informe& informe, std::ostream& salida) {
  informe.CodigosCambiados().EscribirTexto(kTituloCodigos, salida);
  informe.Avisos().EscribirTexto("Avisos", salida);
}

}  // namespace pontexa::cli
