/*
 * Turns a finished transfer into the plain text of its final message. CopiaDe sorts the result's
 * copied files into those that existed before, each paired with its path inside the copy and the
 * file it goes back to, and those the transfer created that still remain. DetallesDelFinal writes
 * a heading for the direction, the indented summary, and the warnings or "Sin avisos.". When a
 * copy is given, EscribirCopia then lists the ways back, putting a group of files on one line
 * where they share folders and names, else one line per file.
 */
#include "app/detalles.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "app/copias_en_palabras.h"
#include "platform/error.h"
#include "platform/utf8_path.h"
#include "transferencia/copias.h"
#include "transferencia/presentacion.h"

namespace pontexa::app {

namespace {

namespace fs = std::filesystem;
using transferencia::Direccion;

// Each line of `texto` indented by two spaces.
void Sangrado(const std::string& texto, std::ostream& salida) {
  std::istringstream lineas(texto);
  // getline splits at '\n', so a trailing line end adds no empty indented line.
  for (std::string linea; std::getline(lineas, linea);) salida << "  " << linea << '\n';
}

// A kept file named from the copy's folder when it lies inside it.
std::string NombreEnLaCopia(const fs::path& carpeta, const fs::path& guardado) {
  // lexically_relative compares path text only; with carpeta "/c/7", "/c/7/sub/a" gives "sub/a",
  // while "/d/a" gives "../../d/a", which starts with ".." and so is written quoted in full.
  const fs::path relativo = guardado.lexically_relative(carpeta);
  if (relativo.empty() || *relativo.begin() == "..") return platform::Quoted(guardado);
  return platform::Utf8(relativo);
}

// More than one file, all kept in one folder under their own names and all
// going back into one folder.
bool MismaCarpetaYNombres(const std::vector<ArchivoGuardado>& archivos) {
  // A single file never takes the one-line form; it gets its own line below.
  if (archivos.size() < 2) return false;
  for (const ArchivoGuardado& archivo : archivos) {
    if (archivo.guardado.filename() != archivo.destino.filename() ||
        archivo.guardado.parent_path() != archivos.front().guardado.parent_path() ||
        archivo.destino.parent_path() != archivos.front().destino.parent_path()) {
      return false;
    }
  }
  return true;
}

void EscribirCopia(const CopiaDeLoSustituido& copia, Direccion direccion, const std::string& dondeDatosAnteriores,
                   std::ostream& salida) {
  salida << "\nCopia de lo sustituido: " << platform::Quoted(copia.carpeta) << '\n'
         << "Para volver a los datos anteriores:\n";
  // With no number the text names transfer 1, and the command line below then carries no number.
  const std::size_t numero = copia.numero.value_or(1);
  salida << "  - con " << dondeDatosAnteriores << ": la transferencia " << numero << " de su lista, «Deshacer»;\n";
  salida << "  - con la orden «pontexa-cli deshacer";
  // Only numbers other than 1 are appended, so number 1 yields the bare "pontexa-cli deshacer".
  if (numero != 1) salida << ' ' << numero;
  salida << "» (la transferencia " << numero << " de «pontexa-cli historial»);\n";
  // Mirvane keeps its tables open: the files go back while it is closed.
  salida << "  - o a mano" << (direccion == Direccion::Exportar ? ", con Mirvane cerrado" : "")
         << (copia.archivos.empty() ? ":\n" : ": copie de esa carpeta\n");
  if (copia.archivos.empty()) {
    // Nothing stood there before: going back is removing what came.
  } else if (MismaCarpetaYNombres(copia.archivos)) {
    // The six tables: one line, short enough for a box.
    const fs::path desde = copia.archivos.front().guardado.parent_path();
    salida << "      ";
    // When the files sit in a subfolder of the copy, that subfolder is named before the list.
    if (desde != copia.carpeta) salida << "de su carpeta «" << NombreEnLaCopia(copia.carpeta, desde) << "»: ";
    std::vector<fs::path> guardados;
    for (const ArchivoGuardado& archivo : copia.archivos) guardados.push_back(archivo.guardado);
    salida << NombresDe(guardados) << " a " << platform::Quoted(copia.archivos.front().destino.parent_path()) << '\n';
  } else {
    for (const ArchivoGuardado& archivo : copia.archivos) {
      salida << "      " << NombreEnLaCopia(copia.carpeta, archivo.guardado) << " a "
             << platform::Quoted(archivo.destino) << '\n';
    }
  }
  // With nothing to copy back, deleting is the only step and starts the line; otherwise it
  // continues the copying step with "y borre".
  const char* const borre = copia.archivos.empty() ? "      borre " : "    y borre ";
  // EnUnaCarpeta decides whether the new files fit one line; if not, each gets its own "que no
  // existía antes" line.
  if (EnUnaCarpeta(copia.nuevos)) {
    // The tables an export made where there were none: one line, as above.
    salida << borre << "de " << platform::Quoted(copia.nuevos.front().parent_path()) << ": " << NombresDe(copia.nuevos)
           << ", que no existían antes\n";
  } else {
    for (const fs::path& nuevo : copia.nuevos) {
      salida << borre << platform::Quoted(nuevo) << ", que no existía antes\n";
    }
  }
  salida << "La página «Recuperar los datos anteriores» de la ayuda lo explica paso a paso.\n";
}

}  // namespace

std::optional<CopiaDeLoSustituido> CopiaDe(const transferencia::Resultado& resultado) {
  if (!resultado.copia) return std::nullopt;
  const transferencia::CopiaGuardada& guardada = *resultado.copia;
  CopiaDeLoSustituido copia{guardada.carpeta, guardada.numero, {}, {}};
  for (const transferencia::ArchivoCopiado& archivo : guardada.archivos) {
    // A file that existed goes back from the copy; one that did not exist but remains (queda) is
    // listed for deletion; one that neither existed nor remains appears in neither list.
    if (archivo.existia) {
      copia.archivos.push_back({transferencia::RutaDeLaCopia(guardada.carpeta, archivo), archivo.ruta});
    } else if (archivo.queda) {
      copia.nuevos.push_back(archivo.ruta);
    }
  }
  return copia;
}

std::string DetallesDelFinal(const transferencia::Resultado& resultado, const transferencia::Informe& informe,
                             const std::optional<CopiaDeLoSustituido>& copia,
                             const std::string& dondeDatosAnteriores) {
  std::ostringstream salida;
  std::ostringstream resumen;
  transferencia::EscribirResumen(resultado, resumen);
  if (resultado.direccion == Direccion::Exportar) {
    salida << "Exportación de " << platform::Quoted(resultado.archivo) << " a la carpeta de intercambio "
           << platform::Quoted(resultado.carpeta) << ".\n\nTablas escritas:\n";
  } else {
    salida << "Importación de la carpeta de intercambio " << platform::Quoted(resultado.carpeta) << " a "
           << platform::Quoted(resultado.archivo) << ".\n\nEscrito en el archivo de SAGA:\n";
  }
  Sangrado(resumen.str(), salida);
  salida << '\n';
  // The warnings and the changed codes are both counted, so one changed code alone is enough for
  // EscribirAvisos to run.
  if (informe.Avisos().Total() + informe.CodigosCambiados().Total() == 0) {
    salida << "Sin avisos.\n";
  } else {
    transferencia::EscribirAvisos(informe, salida);
  }
  // Without a copy the text ends at the warnings and names no way back.
  if (copia) EscribirCopia(*copia, resultado.direccion, dondeDatosAnteriores, salida);
  return salida.str();
}

}  // namespace pontexa::app
