/*
 * Undoes a kept transfer by putting back the files its store entry kept. The entry is found by its
 * folder's name or its place in the listing, and every kept file is checked against the size and
 * SHA-256 its index recorded. A plan then sorts each file into what goes back, what goes, and what
 * has changed since the transfer. A table entry is restored through a staged replacement of the
 * exchange folder, and a SAGA entry through an atomic write of its file. Each path takes the
 * folder's or file's transfer lock first, then the entry's own lock, and reads the index again
 * under it; the undo is kept as a new entry whose direction is "deshacer".
 */
#include "transferencia/deshacer.h"

#include <exception>
#include <string>
#include <system_error>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "saga/document.h"
#include "tables/file_digest.h"
#include "tables/sha256.h"
#include "tables/table_file.h"
#include "tables/table_replacement.h"
#include "transferencia/detail/almacen.h"
#include "transferencia/detail/copia_en_curso.h"
#include "transferencia/detail/nueva_copia.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

std::string Numero(std::size_t n) { return std::to_string(n); }

// "la transferencia número 2 ('.../2026-12-13_134512.345Z_exportar')"
std::string Cual(const Entrada& entrada, std::size_t numero) {
  return "la transferencia número " + Numero(numero) + " (" + platform::Quoted(entrada.carpeta) + ")";
}

[[noreturn]] void Danada(const Entrada& entrada, std::size_t numero, const std::string& por) {
  throw pontexa::Error("La copia de " + Cual(entrada, numero) + " está dañada: " + por + ". No se ha cambiado nada.");
}

// The entry the request names, as the store lists it now, and its number.
std::pair<Entrada, std::size_t> Buscar(const fs::path& almacen, const PeticionDeshacer& peticion) {
  std::vector<Entrada> entradas = LeerCopias(almacen);
  if (!peticion.entrada.empty()) {
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      if (entradas[i].Nombre() == peticion.entrada) return {std::move(entradas[i]), i + 1};
    }
    throw pontexa::Error("Ya no está la copia " + platform::Quoted(almacen / platform::PathFromUtf8(peticion.entrada)) +
                         " (pontexa-cli historial muestra las que hay). No se ha cambiado nada.");
  }
  if (peticion.numero == 0 || peticion.numero > entradas.size()) {
    throw pontexa::Error(entradas.empty() ? "No hay ninguna transferencia guardada en " + platform::Quoted(almacen)
                                          : "No hay ninguna transferencia número " + Numero(peticion.numero) + " en " +
                                                platform::Quoted(almacen) + ": hay " + Numero(entradas.size()) +
                                                " (pontexa-cli historial las muestra)");
  }
  return {std::move(entradas[peticion.numero - 1]), peticion.numero};
}

// Any pontexa::Error while loading counts as "not a SAGA document", so a broken copy is reported
// through Danada instead of escaping as a load error.
bool EsDocumentoDeSaga(const fs::path& archivo) {
  try {
    const saga::Document documento = saga::Document::Load(archivo, saga::kReadOnly);
    return documento.DocumentElement() && documento.DocumentElement().Name() == "document";
  } catch (const pontexa::Error&) {
    return false;
  }
}

// Every kept file is what the index says it is.
void ComprobarGuardados(const Entrada& entrada, std::size_t numero) {
  // Only files that existed before the transfer were kept, so created ones are skipped. A digest
  // that fails, or one whose size or hash differs, ends the undo before anything outside the store
  // is touched.
  for (const ArchivoCopiado& archivo : entrada.registro->archivos) {
    if (!archivo.existia) continue;
    const fs::path copia = RutaDeLaCopia(entrada.carpeta, archivo);
    tables::FileDigest huella;
    try {
      huella = tables::DigestOfFile(copia, tables::WithSha256::Yes);
    } catch (const pontexa::Error& fallo) {
      Danada(entrada, numero, fallo.what());
    }
    if (huella.sha256 != archivo.sha256Antes || huella.size != archivo.tamanoAntes) {
      Danada(entrada, numero, platform::Quoted(copia) + " ya no es el archivo que se guardó (su SHA-256 no coincide)");
    }
  }
  // For a SAGA entry, the first file's copy must also load as a document whose root element is
  // "document", not merely match its hash.
  if (!entrada.registro->SustituyoTablas()) {
    const fs::path copia = RutaDeLaCopia(entrada.carpeta, entrada.registro->archivos.front());
    if (!EsDocumentoDeSaga(copia)) Danada(entrada, numero, platform::Quoted(copia) + " no es un archivo de intercambio de SAGA");
  }
}

void ComprobarEntrada(const Entrada& entrada, std::size_t numero) {
  // An index that names less, or other files, than its transfer replaced
  // is read as damaged (LeerIndice), and so listed.
  if (!entrada.registro) Danada(entrada, numero, entrada.problema);
  ComprobarGuardados(entrada, numero);
}

// Whether what stands at `ruta` now is what the transfer left there.
bool SigueComoQuedo(const ArchivoCopiado& archivo, const std::optional<fs::path>& ruta) {
  // With no file there now, it matches only if the transfer left none. With a file there, it
  // matches only if its size and SHA-256 equal those recorded after the transfer. Digest errors
  // are not caught here.
  if (!ruta) return !archivo.queda;
  // An index of version 1 never finished recorded nothing after it.
  if (!archivo.queda || archivo.sha256Despues.empty()) return false;
  const tables::FileDigest ahora = tables::DigestOfFile(*ruta, tables::WithSha256::Yes);
  return ahora.size == archivo.tamanoDespues && ahora.sha256 == archivo.sha256Despues;
}

// Where each of the entry's files stands now.
std::optional<fs::path> Ahora(const Registro& registro, const ArchivoCopiado& archivo) {
  // Tables are looked up by name through FindTableFile in the entry's exchange folder. The SAGA
  // file is looked up by its recorded path, and symlink_status makes a dangling link count as
  // present.
  if (!archivo.tabla.empty()) return tables::FindTableFile(registro.carpeta, archivo.tabla);
  std::error_code error;
  return fs::exists(fs::symlink_status(archivo.ruta, error)) ? std::optional<fs::path>(archivo.ruta) : std::nullopt;
}

fs::path Donde(const Registro& registro, const ArchivoCopiado& archivo) {
  // This is the path used when no file stands there now. For example, table "ASIGNOMT" gives
  // <carpeta>/ASIGNOMT.DBF, while the SAGA file keeps its recorded path.
  return archivo.tabla.empty() ? archivo.ruta : registro.carpeta / (archivo.tabla + ".DBF");
}

// Every file not as the transfer left it goes to cambiados. A file that existed before goes to
// poner. A file the transfer created that is still present goes to quitar, so an untouched created
// table lands only in quitar.
PlanDeDeshacer Planear(Entrada entrada, std::size_t numero) {
  ComprobarEntrada(entrada, numero);
  PlanDeDeshacer plan{std::move(entrada), numero, {}, {}, {}};
  const Registro& registro = *plan.entrada.registro;
  for (const ArchivoCopiado& archivo : registro.archivos) {
    const std::optional<fs::path> ahora = Ahora(registro, archivo);
    if (!SigueComoQuedo(archivo, ahora)) plan.cambiados.push_back(ahora.value_or(Donde(registro, archivo)));
    if (archivo.existia) {
      plan.poner.push_back(Donde(registro, archivo));
    } else if (ahora) {
      plan.quitar.push_back(*ahora);
    }
  }
  return plan;
}

// All changed paths are joined with ", " into one message. CambiadosDespues carries the list
// itself, and the caller skips this check only with forzar.
void RefusarCambiados(const PlanDeDeshacer& plan) {
  if (plan.cambiados.empty()) return;
  std::string lista;
  for (const fs::path& ruta : plan.cambiados) lista += (lista.empty() ? "" : ", ") + platform::Quoted(ruta);
  throw CambiadosDespues("No se deshace la transferencia número " + Numero(plan.numero) +
                             ": después de ella ha cambiado " + lista +
                             ". Deshacerla perdería esos cambios; para restaurar de todos modos, use --forzar. "
                             "No se ha cambiado nada.",
                         plan.cambiados);
}

// The undo's own register starts with no files and the default result "sin terminar"; deshace
// names the undone entry by its folder.
Registro RegistroDelDeshacer(const Entrada& entrada) {
  Registro registro;
  registro.direccion = "deshacer";
  registro.archivo = entrada.registro->archivo;
  registro.carpeta = entrada.registro->carpeta;
  registro.deshace = entrada.Nombre();
  return registro;
}

// The entry again, as the store has it now, held against removal while the
// undo runs: a recovery may have just completed it, or removed it when its
// interrupted switch replaced nothing.
PlanDeDeshacer Retener(const Entrada& entrada, std::size_t numero, std::optional<platform::LockFile>& cerrojo) {
  // The entry is locked only after the transfer lock, which finishes any interrupted switch first.
  // The index is then read again: that recovery may have completed the entry, or removed it,
  // leaving no index.
  cerrojo = almacen::TomarSiLibre(entrada.carpeta);
  if (!cerrojo) {
    throw pontexa::Error("La copia de " + Cual(entrada, numero) +
                         " la está usando ahora otra transferencia de Pontexa. Inténtelo de nuevo cuando termine. "
                         "No se ha cambiado nada.");
  }
  const almacen::Leido leido = almacen::LeerRegistro(entrada.carpeta);
  if (!leido.tieneIndice) {
    throw pontexa::Error("No hay nada que deshacer: " + Cual(entrada, numero) +
                         " se interrumpió antes de sustituir nada y quedó como estaba. No se ha cambiado nada.");
  }
  return Planear({entrada.carpeta, leido.registro, leido.problema, entrada.bytes}, numero);
}

void DeshacerTablas(const PeticionDeshacer& peticion, const fs::path& almacen, const Entrada& primera,
                    std::size_t numero, ResultadoDeshacer& resultado) {
  const fs::path carpeta = primera.registro->carpeta;
  std::error_code error;
  // The exchange folder must still exist; otherwise the undo stops before taking any lock.
  if (!fs::is_directory(carpeta, error)) {
    throw pontexa::Error("No existe la carpeta de intercambio " + platform::Quoted(carpeta) + " de " +
                         Cual(primera, numero) + ". No se ha cambiado nada.");
  }
  // As an export: one transfer at a time in the folder, an interrupted
  // switch finished first (which may complete or remove this very entry).
  const tables::TransferLock reserva =
      tables::TransferLock::ForExchangeFolder(carpeta, tables::TransferLock::Use::Write, peticion.espera);
  NuevaCopia guardian(almacen, RegistroDelDeshacer(primera), nullptr);
  tables::TableReplacement reemplazo(carpeta, &guardian);
  std::optional<platform::LockFile> cerrojo;
  const PlanDeDeshacer plan = Retener(primera, numero, cerrojo);
  // Without forzar, any file changed since the transfer stops the undo here, before anything is
  // staged.
  if (!peticion.forzar) RefusarCambiados(plan);

  const Entrada& entrada = plan.entrada;
  for (const ArchivoCopiado& archivo : entrada.registro->archivos) {
    if (!archivo.existia) {
      // A file the transfer created is removed by the same commit that restores the others.
      reemplazo.StageRemoval(archivo.tabla);
      continue;
    }
    // A copy, never a link: Mirvane rewrites its tables in place, and the
    // kept file must stay as it was.
    const fs::path staging = reemplazo.StagingPath(archivo.tabla);
    platform::CopyToNewFile(RutaDeLaCopia(entrada.carpeta, archivo), staging);
    // The staged copy is hashed again, so what is committed is exactly what was checked, even if
    // the kept file changed in between.
    const tables::FileDigest copiado = tables::DigestOfFile(staging, tables::WithSha256::Yes);
    if (copiado.sha256 != archivo.sha256Antes) Danada(entrada, numero, "su copia de " + archivo.tabla + " cambió mientras se leía");
  }
  // The commit replaces all staged tables together. The entry's lock is released before the undo's
  // own copy is finished.
  reemplazo.Commit(&guardian);
  resultado.puestos = plan.poner;
  resultado.quitados = plan.quitar;
  cerrojo.reset();
  resultado.copia = guardian.Terminar();
}

void DeshacerArchivo(const PeticionDeshacer& peticion, const fs::path& almacen, const Entrada& primera,
                     std::size_t numero, ResultadoDeshacer& resultado) {
  const fs::path ruta = primera.registro->archivos.front().ruta;
  // As an import: the file locked from before it is read until it is saved.
  const tables::TransferLock reserva = tables::TransferLock::ForSagaFile(ruta, peticion.espera);
  std::optional<platform::LockFile> cerrojo;
  const PlanDeDeshacer plan = Retener(primera, numero, cerrojo);
  if (!peticion.forzar) RefusarCambiados(plan);

  const Entrada& entrada = plan.entrada;
  const ArchivoCopiado& archivo = entrada.registro->archivos.front();
  // The whole copy is read into memory and hashed there, so the bytes written are the very bytes
  // that were checked.
  const std::string antes = platform::ReadFile(RutaDeLaCopia(entrada.carpeta, archivo));
  tables::Sha256 leido;
  leido.Add(antes);
  if (leido.HexDigest() != archivo.sha256Antes) Danada(entrada, numero, "su copia cambió mientras se leía");
  NuevaCopia guardian(almacen, RegistroDelDeshacer(entrada), nullptr);
  // The file is written through AtomicFile, so the old content stays in place until Commit; the
  // guardian receives the undo's own copy of what it replaces.
  platform::AtomicFile guardado(ruta, &guardian);
  guardado.Write(antes);
  guardado.Commit();
  resultado.puestos = plan.poner;
  cerrojo.reset();
  resultado.copia = guardian.Terminar();
}

}  // namespace

// This only plans: it takes no lock and changes nothing, and reports whatever Planear finds.
PlanDeDeshacer PlanearDeshacer(const PeticionDeshacer& peticion) {
  auto [entrada, numero] = Buscar(AlmacenDe(peticion.copias), peticion);
  return Planear(std::move(entrada), numero);
}

ResultadoDeshacer Deshacer(const PeticionDeshacer& peticion) {
  const fs::path almacen = AlmacenDe(peticion.copias);
  // Refused or failed, the undo still keeps the store in order, as any
  // transfer does: what killed runs left goes.
  struct EnOrden {
    const fs::path& almacen;
    int excepciones = std::uncaught_exceptions();
    ~EnOrden() {
      if (std::uncaught_exceptions() > excepciones) MantenerCopias(almacen);
    }
  } enOrden{almacen};
  const auto [entrada, numero] = Buscar(almacen, peticion);
  // A damaged or mismatched entry is refused here, before the kind of undo is chosen. Retener
  // checks the entry again once it is locked.
  ComprobarEntrada(entrada, numero);
  ResultadoDeshacer resultado;
  resultado.deshecha = entrada.carpeta;
  resultado.registro = *entrada.registro;
  if (entrada.registro->SustituyoTablas()) {
    DeshacerTablas(peticion, almacen, entrada, numero, resultado);
  } else {
    DeshacerArchivo(peticion, almacen, entrada, numero, resultado);
  }
  return resultado;
}

}  // namespace pontexa::transferencia
