// The export's path: the exchange folder locked, the SAGA file loaded and
// checked, the six tables built aside and switched together.

#include <string>
#include <vector>

#include "export/exportador.h"
#include "intercambio/tablas.h"
#include "tables/table_file.h"
#include "tables/table_replacement.h"
#include "tables/transfer_lock.h"
#include "transferencia/detail/comprobaciones.h"
#include "transferencia/detail/copia_en_curso.h"
#include "transferencia/detail/direcciones.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {

namespace {

std::vector<TablaQueSeSustituye> TablasDeLaCarpeta(const fs::path& carpeta) {
  std::vector<TablaQueSeSustituye> tablas;
  for (const tables::TableLayout* layout : intercambio::TablasExportadas()) {
    const std::string nombre(layout->name);
    const std::optional<fs::path> existente = tables::FindTableFile(carpeta, nombre);
    tablas.push_back({nombre, existente.value_or(carpeta / (nombre + ".DBF")), existente.has_value()});
  }
  return tablas;
}

}  // namespace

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
  tables::TableReplacement reemplazo(peticion.carpeta);
  ejecucion.resultado.tablas = SinAgotarMemoria("exportar el archivo de SAGA", peticion.archivo, [&] {
                                 return exportacion::EscribirTablas(documento, reemplazo, peticion.ajustes,
                                                                    peticion.progreso, ejecucion.ParaLosPasos());
                               }).registros;
  const std::vector<TablaQueSeSustituye> tablas = TablasDeLaCarpeta(peticion.carpeta);
  // The copy is made once every check of the switch passed and the old
  // tables are locked, of the files it really replaces (where a link points).
  copia.Sustituir([&] {
    reemplazo.Commit([&](const std::vector<tables::TableSwitch>& cambios) {
      if (peticion.antesDeSustituir) {
        std::vector<TablaQueSeSustituye> sustituidas;
        for (const tables::TableSwitch& cambio : cambios) {
          sustituidas.push_back({cambio.table, cambio.replaced, cambio.existed});
        }
        ejecucion.resultado.copia = peticion.antesDeSustituir->Tablas(peticion, sustituidas);
      }
      NuevaCopia& nueva = copia.Empezar();
      for (const tables::TableSwitch& cambio : cambios)
        nueva.Guardar(cambio.table, cambio.replaced, cambio.oldContent, cambio.newContent);
      nueva.Asegurar();
    });
  });
  copia.Terminar();
  // Each new table stands as TABLE.DBF, whatever the letter case of the old.
  for (const TablaQueSeSustituye& tabla : tablas) {
    ejecucion.resultado.sustituidos.push_back(peticion.carpeta / (tabla.tabla + ".DBF"));
  }
}

void ComprobarExportacion(Ejecucion& ejecucion) {
  const Peticion& peticion = ejecucion.Pedida();
  if (!ComprobarArchivoYCarpeta(ejecucion)) return;
  // No lock is taken: the dry run neither waits for nor blocks a real
  // transfer. What the locks would refuse whoever held them is told.
  ComprobarBloqueos(ejecucion);
  AvisarReemplazoPendiente(ejecucion);
  ComprobarSustitucionDeTablas(ejecucion);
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
