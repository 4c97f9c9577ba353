// The export's path: the exchange folder locked, the SAGA file loaded and
// checked, the six tables built aside and switched together.

#include <string>
#include <vector>

#include "export/exportador.h"
#include "intercambio/tablas.h"
#include "tables/table_replacement.h"
#include "tables/transfer_lock.h"
#include "transferencia/detail/comprobaciones.h"
#include "transferencia/detail/copia_en_curso.h"
#include "transferencia/detail/direcciones.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {

void Exportar(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  ComprobarArchivoYCarpeta(ejecucion);
  CopiaEnCurso copia(ejecucion, "exportar");
  // One transfer at a time in the folder, from the recovery to the switch.
  const tables::TransferLock reserva =
      tables::TransferLock::ForExchangeFolder(peticion.carpeta, tables::TransferLock::Use::Write, peticion.espera);
  const saga::Document documento = Cargar(ejecucion, saga::kReadOnly);
  ComprobarRaiz(ejecucion, documento);

  // The new tables are built aside; until Commit() the folder keeps the old
  // ones. Building it finishes an earlier switch a crash interrupted.
  tables::TableReplacement reemplazo(peticion.carpeta, &copia.Guardian());
  ejecucion.resultado.tablas = SinAgotarMemoria("exportar el archivo de SAGA", peticion.archivo, [&] {
                                 return exportacion::EscribirTablas(documento, reemplazo, peticion.ajustes,
                                                                    peticion.progreso, ejecucion.ParaLosPasos());
                               }).registros;
  // The switch keeps a copy of the tables it replaces (where a link points)
  // just before its commit point.
  copia.Sustituir([&] { reemplazo.Commit(&copia.Guardian()); });
  copia.Terminar();
  // Each new table stands as TABLE.DBF, whatever the letter case of the old.
  for (const tables::TableLayout* layout : intercambio::TablasExportadas()) {
    ejecucion.resultado.sustituidos.push_back(peticion.carpeta / (std::string(layout->name) + ".DBF"));
  }
}

void ComprobarExportacion(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  if (!ComprobarArchivoYCarpeta(ejecucion)) return;
  // No lock is taken: the dry run neither waits for nor blocks a real
  // transfer. What the locks would refuse whoever held them is told.
  const bool ocupada = ComprobarBloqueos(ejecucion);
  AvisarReemplazoPendiente(ejecucion);
  // The tables a running transfer switches are held by it, not by another program.
  if (!ocupada) ComprobarSustitucionDeTablas(ejecucion);
  ComprobarCopia(ejecucion);
  try {
    const saga::Document documento = Cargar(ejecucion, saga::kReadOnly);
    if (!ComprobarRaiz(ejecucion, documento)) return;
    ejecucion.resultado.tablas = SinAgotarMemoria("exportar el archivo de SAGA", peticion.archivo, [&] {
                                   return exportacion::ComprobarExportacion(documento, peticion.ajustes, ejecucion);
                                 }).registros;
    ejecucion.resultado.completa = true;
  } catch (const pontexa::Error& error) {
    ejecucion.Fallar({"error", error.what()});
  }
}

}  // namespace pontexa::transferencia
