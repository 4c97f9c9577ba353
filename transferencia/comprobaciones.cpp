/*
 * Checks a transfer request against the SAGA file, the exchange folder and the file system before
 * anything is changed. Each check reports through the Ejecucion it is given: Refusar for what
 * would stop the run, Avisar for what only deserves a warning. Most checks keep going after a
 * refusal, so one pass can report every problem. Lock and replacement checks call the functions
 * the real run meets and pass on their error text unchanged. Where a check returns a value, that
 * value is narrower than the refusals it records.
 */
#include "transferencia/detail/comprobaciones.h"

#include <cstddef>
#include <string>
#include <system_error>

#include "intercambio/tablas.h"
#include "platform/file_probes.h"
#include "platform/utf8_path.h"
#include "tables/table_replacement.h"
#include "tables/text_index.h"
#include "tables/transfer_lock.h"
#include "text/clipper.h"
#include "text/cp1252.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {

// The file and the folder are both checked even when the first fails, so both refusals can be
// reported in one pass. The result is false if either one was refused.
bool ComprobarArchivoYCarpeta(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  bool bien = true;
  // The error_code overloads do not throw. A file whose status cannot be read counts as missing. A
  // folder whose status cannot be read yields an unknown status that fs::exists treats as absent,
  // so it is reported as carpeta_inexistente.
  std::error_code error;
  // What the dialog's "file exists" means: a regular file, links followed.
  // A folder or a FIFO given as the file is no file, in every front end.
  if (peticion.archivo.empty() || !fs::is_regular_file(peticion.archivo, error)) {
    ejecucion.Refusar({"archivo_inexistente", "No existe archivo", Datos(DatoTexto("archivo", platform::Utf8(peticion.archivo)))},
                      NoExisteArchivo());
    bien = false;
  }
  const fs::file_status carpeta = fs::status(peticion.carpeta, error);
  if (!fs::exists(carpeta)) {
    ejecucion.Refusar({"carpeta_inexistente", "No existe la carpeta de intercambio " + platform::Quoted(peticion.carpeta),
                       Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
    bien = false;
  } else if (!fs::is_directory(carpeta)) {
    ejecucion.Refusar({"carpeta_no_es_carpeta",
                       "La carpeta de intercambio " + platform::Quoted(peticion.carpeta) +
                           (fs::is_regular_file(carpeta) ? " es un archivo" : " no es una carpeta") +
                           ": indique la carpeta donde Mirvane deja sus tablas",
                       Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
    bien = false;
  }
  return bien;
}

saga::Document Cargar(const Ejecucion& ejecucion, const saga::LoadOptions& opciones) {
  const fs::path& archivo = ejecucion.Pedida().archivo;
  return SinAgotarMemoria("leer el archivo de SAGA", archivo, [&] { return saga::Document::Load(archivo, opciones); });
}

bool ComprobarRaiz(Ejecucion& ejecucion, const saga::Document& documento) {
  const saga::Element raiz = documento.DocumentElement();
  // A file without one is refused by the load already.
  if (!raiz || raiz.Name() == "document") return true;
  const std::string nombre = text::AnsiToUtf8(raiz.Name());
  const fs::path& archivo = ejecucion.Pedida().archivo;
  // In the school's words first; the element's name, for whoever looks
  // closer, says what kind of file it is.
  ejecucion.Refusar({"raiz_no_document",
                     "El archivo " + platform::Quoted(archivo) + " no es un archivo de intercambio de SAGA, sino otro tipo de "
                         "archivo XML ('" + nombre + "'): elija el archivo que exportó SAGA",
                     Datos(DatoTexto("archivo", platform::Utf8(archivo)), DatoTexto("raiz", nombre))});
  return false;
}

// There are three outcomes. If the inspection throws, or asks for a refusal, the run is refused
// with the inspection's own text. Any other pending action only warns, with wording that depends
// on the transfer direction.
void AvisarReemplazoPendiente(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  tables::PendingReplacement pendiente;
  try {
    pendiente = tables::InspectInterruptedReplacement(peticion.carpeta);
  } catch (const pontexa::Error& error) {
    ejecucion.Refusar({"reemplazo_rechazado", error.what(), Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
    return;
  }
  if (pendiente.action == tables::PendingReplacement::Action::None) return;
  if (pendiente.action == tables::PendingReplacement::Action::Refuse) {
    // The real run's recovery would refuse and stop: the same words here.
    ejecucion.Refusar({"reemplazo_rechazado", pendiente.message,
                       Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
    return;
  }
  const std::string despues = peticion.direccion == Direccion::Exportar
                                  ? "la exportación real la completará primero"
                                  : "la importación real la completará antes de leerlas, así que lee tablas distintas "
                                    "de las que se han comprobado aquí";
  ejecucion.Avisar({"reemplazo_pendiente",
                    "En la carpeta " + platform::Quoted(peticion.carpeta) +
                        " quedó a medias una sustitución de tablas; " + despues,
                    Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
}

// Busy checks and lockability checks all run, each refusing on its own. SagaFileBusy and the SAGA
// file lock check apply only to imports. The return value reports only whether the exchange folder
// is busy.
bool ComprobarBloqueos(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  if (peticion.direccion == Direccion::Importar) {
    if (const std::optional<std::string> ocupado = tables::TransferLock::SagaFileBusy(peticion.archivo)) {
      ejecucion.Refusar({"transferencia_en_curso", *ocupado, Datos(DatoTexto("archivo", platform::Utf8(peticion.archivo)))});
    }
  }
  const std::optional<std::string> ocupada = tables::TransferLock::ExchangeFolderBusy(peticion.carpeta);
  if (ocupada) {
    ejecucion.Refusar({"transferencia_en_curso", *ocupada, Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
  }
  // What the real run's locks would refuse at once (not another transfer:
  // what stands where the lock file goes, or the rights there), in its words.
  try {
    if (peticion.direccion == Direccion::Importar) tables::TransferLock::RequireSagaFileLockable(peticion.archivo);
  } catch (const pontexa::Error& error) {
    ejecucion.Refusar({"bloqueo_imposible", error.what(), Datos(DatoTexto("archivo", platform::Utf8(peticion.archivo)))});
  }
  try {
    // The folder lock is checked for writing on export and for reading on import.
    tables::TransferLock::RequireExchangeFolderLockable(
        peticion.carpeta, peticion.direccion == Direccion::Exportar ? tables::TransferLock::Use::Write
                                                                    : tables::TransferLock::Use::Read);
  } catch (const pontexa::Error& error) {
    ejecucion.Refusar({"bloqueo_imposible", error.what(), Datos(DatoTexto("carpeta", platform::Utf8(peticion.carpeta)))});
  }
  return ocupada.has_value();
}

// Folder writability is checked first, then every exported table in turn. Each table that cannot
// be replaced gets its own refusal with its name.
void ComprobarSustitucionDeTablas(Ejecucion& ejecucion) {
  const fs::path& carpeta = ejecucion.Pedida().carpeta;
  if (!platform::FolderTakesNewFiles(carpeta)) {
    ejecucion.Refusar({"carpeta_no_escribible",
                       "No se pueden crear archivos en la carpeta de intercambio " + platform::Quoted(carpeta) +
                           ": no se podrían escribir las tablas",
                       Datos(DatoTexto("carpeta", platform::Utf8(carpeta)))});
  }
  for (const tables::TableLayout* layout : intercambio::TablasExportadas()) {
    try {
      // What the switch itself checks first, with its message.
      tables::RequireReplaceableTable(carpeta, layout->name);
    } catch (const pontexa::Error& error) {
      ejecucion.Refusar({"tabla_no_sustituible", error.what(), Datos(DatoTexto("tabla", std::string(layout->name)))});
    }
  }
}

// The checks apply to the link's final target. If that target cannot be resolved, nothing further
// can be checked, so the function returns early. A failed RequireReplaceable does not stop the
// folder check.
void ComprobarGuardado(Ejecucion& ejecucion) {
  const fs::path& archivo = ejecucion.Pedida().archivo;
  // A SAGA file that is a link is saved where it points; links that loop
  // are what the save would meet first.
  fs::path real;
  try {
    real = platform::FinalTarget(archivo);
  } catch (const pontexa::Error& error) {
    ejecucion.Refusar({"archivo_no_sustituible", error.what(), Datos(DatoTexto("archivo", platform::Utf8(archivo)))});
    return;
  }
  try {
    platform::RequireReplaceable(real);
  } catch (const pontexa::Error& error) {
    ejecucion.Refusar({"archivo_no_sustituible", error.what(), Datos(DatoTexto("archivo", platform::Utf8(archivo)))});
  }
  // A target with no parent, such as "saga.xml", is checked in the current folder ".".
  const fs::path carpeta = real.parent_path().empty() ? "." : real.parent_path();
  if (!platform::FolderTakesNewFiles(carpeta)) {
    ejecucion.Refusar({"carpeta_no_escribible",
                       "No se puede guardar " + platform::Quoted(archivo) +
                           ": no se pueden crear archivos en la carpeta " + platform::Quoted(carpeta),
                       Datos(DatoTexto("archivo", platform::Utf8(archivo)), DatoTexto("carpeta", platform::Utf8(carpeta)))});
  }
}

namespace {

// The ids of one list of the SAGA file ("/document/groups/group"), as the
// export stored them: without the blanks at their ends.
tables::TextIndex IdsDelArchivo(const saga::Document& documento, std::string_view ruta) {
  // Each id is trimmed with AllTrim before it is passed to Number, so the lookup in
  // ComprobarCentro compares ids without their end blanks. Elements without an id attribute are
  // skipped.
  tables::TextIndex ids;
  for (const saga::Element& elemento : documento.ElementsAlong(ruta)) {
    if (std::optional<std::string> id = elemento.Attribute("id")) ids.Number(Clipper::AllTrim(*id));
  }
  return ids;
}

// Holds a reference into the caller's NombradosEnLaSeccion, so it must not outlive the call that
// builds it.
struct ListaNombrada {
  const std::vector<importacion::Nombrado>& nombrados;
  std::string_view ruta;    // where the SAGA file keeps them
  std::string_view tabla;   // where the import read them
  std::string_view quien;   // "El grupo"
};

}  // namespace

// Counts every named group, teacher and subject, and collects those whose idSaga is absent from
// the file's list. For example, 3 groups and 2 teachers with no id found give total 5 and 5
// absent; when sessions are being placed, that is a refusal and no warnings follow. If one id is
// found, only 4 warnings are sent, and only when ParaLosPasos is true.
void ComprobarCentro(Ejecucion& ejecucion, const saga::Document& documento,
                     const importacion::NombradosEnLaSeccion& nombrados, bool colocaSesiones) {
  const ListaNombrada listas[] = {
      {nombrados.grupos, "/document/groups/group", "GRUPOST", "El grupo"},
      {nombrados.profesores, "/document/teachers/teacher", "PROFT", "El profesor"},
      {nombrados.asignaturas, "/document/subjects/subject", "ASIGNOMT", "La asignatura"},
  };
  std::size_t total = 0;
  std::vector<std::pair<const ListaNombrada*, const importacion::Nombrado*>> ausentes;
  for (const ListaNombrada& lista : listas) {
    // An empty list neither reads the file's ids nor adds to the total.
    if (lista.nombrados.empty()) continue;
    const tables::TextIndex ids = IdsDelArchivo(documento, lista.ruta);
    for (const importacion::Nombrado& nombrado : lista.nombrados) {
      ++total;
      if (!ids.Find(nombrado.idSaga)) ausentes.emplace_back(&lista, &nombrado);
    }
  }
  const Peticion& peticion = ejecucion.Pedida();
  // The total > 0 guard matters: with nothing named, both counts are 0 and would otherwise look
  // like a file from another school.
  if (colocaSesiones && total > 0 && ausentes.size() == total) {
    ejecucion.Refusar({"tablas_de_otro_centro",
                       "Las tablas de la carpeta de intercambio " + platform::Quoted(peticion.carpeta) +
                           " no son del centro del archivo de SAGA " + platform::Quoted(peticion.archivo) +
                           ": ninguno de los grupos, profesores y asignaturas que escribiría la importación (" +
                           std::to_string(total) +
                           ") está en él. Elija el archivo de SAGA del que se exportaron esas tablas",
                       Datos(DatoTexto("archivo", platform::Utf8(peticion.archivo)),
                             DatoTexto("carpeta", platform::Utf8(peticion.carpeta)), DatoNumero("nombrados", total))});
    return;
  }
  if (!ejecucion.ParaLosPasos()) return;  // nobody hears the warnings
  for (const auto& [lista, nombrado] : ausentes) {
    // Codes and ids are stored as Windows-1252 and converted to UTF-8 for the message and data.
    const std::string codigo = text::AnsiToUtf8(nombrado->codigo), id = text::AnsiToUtf8(nombrado->idSaga);
    ejecucion.Avisar({"id_no_en_archivo",
                      std::string(lista->quien) + " '" + codigo + "' de " + std::string(lista->tabla) +
                          " tiene el id de SAGA '" + id + "', que no está en el archivo " +
                          platform::Quoted(peticion.archivo) + ": la importación lo escribe igualmente",
                      Datos(DatoTexto("tabla", std::string(lista->tabla)), DatoTexto("codigo", codigo),
                            DatoTexto("idsaga", id))});
  }
}

}  // namespace pontexa::transferencia
