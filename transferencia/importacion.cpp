// The import's path: the SAGA file locked, then the exchange folder, then
// the file loaded and checked; the new section built from the tables,
// checked against the file, put in place and saved atomically.

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "import/importador.h"
#include "tables/table_replacement.h"
#include "tables/transfer_lock.h"
#include "transferencia/detail/comprobaciones.h"
#include "transferencia/detail/copia_en_curso.h"
#include "transferencia/detail/direcciones.h"

namespace pontexa::transferencia {

void Importar(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  ComprobarArchivoYCarpeta(ejecucion);
  CopiaEnCurso copia(ejecucion, "importar");
  // Both held from before the file is read until it is saved: an import into
  // the same file, or an export that switches the tables, waits meanwhile,
  // so no one's work is lost or mixed.
  const tables::TransferLock reservaArchivo = tables::TransferLock::ForSagaFile(peticion.archivo, peticion.espera);
  const tables::TransferLock reservaCarpeta =
      tables::TransferLock::ForExchangeFolder(peticion.carpeta, tables::TransferLock::Use::Read, peticion.espera);
  // The section it holds, replaced anyway, is never built.
  saga::Document documento = Cargar(ejecucion, {.withoutRootChildren = importacion::kSeccionHorarios});
  ComprobarRaiz(ejecucion, documento);
  // A crashed export may have left its tables half switched; finish that
  // first, where the folder can be written.
  if (tables::InterruptedReplacementPending(peticion.carpeta)) {
    tables::RecoverInterruptedReplacement(peticion.carpeta, &copia.Guardian());
  }
  importacion::Importacion importacion(documento, peticion.carpeta, peticion.ajustes,
                                       {.progreso = peticion.progreso, .observador = ejecucion.ParaLosPasos()});
  ejecucion.resultado.seccion =
      SinAgotarMemoria("importar en el archivo de SAGA", peticion.archivo, [&] { return importacion.Construir(); });
  ComprobarCentro(ejecucion, documento, importacion.Nombrados(), ejecucion.resultado.seccion.entradas > 0);
  importacion.Colocar();
  // The save keeps a copy of the file it replaces just before the rename.
  SinAgotarMemoria("guardar el archivo de SAGA", peticion.archivo, [&] { documento.Save(&copia.Guardian()); });
  copia.Terminar();
  ejecucion.resultado.sustituidos.push_back(peticion.archivo);
}

void ComprobarImportacion(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  if (!ComprobarArchivoYCarpeta(ejecucion)) return;
  // No lock is taken: the dry run neither waits for nor blocks a real
  // transfer. What the locks would refuse whoever held them is told.
  ComprobarBloqueos(ejecucion);
  AvisarReemplazoPendiente(ejecucion);
  ComprobarGuardado(ejecucion);
  ComprobarCopia(ejecucion);
  try {
    // Loaded whole (the real run leaves the old section out), so that the
    // section the file holds can be compared; it is replaced in memory as
    // the real run replaces it, and never saved.
    saga::Document documento = Cargar(ejecucion, saga::kReadOnly);
    if (!ComprobarRaiz(ejecucion, documento)) return;
    // The tables read with shared access and let go at once: a real
    // transfer started meanwhile is never refused because of a dry run.
    importacion::Importacion importacion(documento, peticion.carpeta, peticion.ajustes,
                                         {.observador = &ejecucion, .conFirmas = true, .tablasCompartidas = true});
    std::vector<std::uint64_t> antes;
    {
      // Walking a large section costs about what the import itself does; on
      // a second core it costs no waiting. Both only read the document
      // until Colocar().
      std::exception_ptr fallo;
      std::jthread lector([&] {
        try {
          antes = importacion::FirmasDeLasEntradas(documento);
        } catch (...) {
          fallo = std::current_exception();
        }
      });
      try {
        ejecucion.resultado.seccion = SinAgotarMemoria("importar en el archivo de SAGA", peticion.archivo,
                                                       [&] { return importacion.Construir(); });
      } catch (...) {
        lector.join();
        throw;
      }
      lector.join();
      if (fallo) std::rethrow_exception(fallo);
    }
    ComprobarCentro(ejecucion, documento, importacion.Nombrados(), ejecucion.resultado.seccion.entradas > 0);
    importacion.Colocar();
    ejecucion.resultado.cambios = importacion::Comparar(std::move(antes), importacion.TomarFirmas());
    ejecucion.resultado.completa = true;
  } catch (const std::bad_alloc&) {
    ejecucion.Fallar({"error", intercambio::SinMemoriaPara("comparar la sección time-tables del archivo de SAGA",
                                                           peticion.archivo)});
  } catch (const pontexa::Error& error) {
    ejecucion.Fallar({"error", error.what()});
  }
}

}  // namespace pontexa::transferencia
