#pragma once

// The six steps of the export, each building one table aside in the exchange
// folder (or, in a dry run, only counting its records). EscribirTablas runs
// them in order; its caller puts the tables in place only when all six are
// complete.
// ExportarAsignaciones reads what the earlier steps wrote from what they
// noted as they wrote it, not from their files.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/detail/codigos.h"
#include "export/detail/lectura.h"
#include "export/detail/tabla_anotada.h"
#include "export/exportador.h"
#include "intercambio/avisos.h"
#include "intercambio/tablas.h"
#include "saga/document.h"
#include "tables/dbf_writer.h"
#include "tables/table_replacement.h"
#include "tables/text_index.h"
#include "text/numbers.h"

namespace pontexa::exportacion {

class Exportador {
 public:
  // Without `reemplazo` (a dry run) the tables are only counted: nothing is
  // written anywhere.
  Exportador(const saga::Document& documento, tables::TableReplacement* reemplazo,
             const text::RegionalSettings& ajustes, const Progreso& progreso, Observador* observador = nullptr);

  void ExportarAsignaturas();   // ASIGNOMT
  void ExportarProfesores();    // PROFT
  void ExportarAulas();         // AULAT
  void ExportarGrupos();        // GRUPOST
  void ExportarAsignaciones();  // ASIGT, from the four tables above
  void ExportarDiasHoras();     // DIASHORAST, empty

  const ResumenExportacion& Resumen() const { return resumen_; }

 private:
  // Sends the records of a new table of `registros` records to its staging
  // file as they are posted, or, in a dry run, only counts them.
  void Empezar(const tables::TableLayout& layout, tables::DbfWriter& tabla, std::size_t registros);
  // Ends the table's file and notes its record count.
  void Guardar(const tables::TableLayout& layout, const tables::DbfWriter& tabla);
  void InformarProgreso(std::string_view tabla, std::size_t hecho, std::size_t total) const;
  // Teachers and rooms: the key from `id`, the name from the first child, a
  // code from the name, made unique by `codigos`; ABREV, NOMBRE, IDSAGA.
  // `anotada`, when given, notes IDSAGA and ABREV of each record.
  void ExportarNombrados(const tables::TableLayout& layout, std::string_view ruta, std::string_view elemento,
                         ListaCodigos codigos, std::string (*codigoDe)(std::string_view nombre),
                         std::optional<TablaAnotada>* anotada = nullptr);

  // avisos_exportacion.cpp: what the steps tell an observer. Nothing of it
  // runs without one, so the real export pays nothing for it.
  bool Observando() const { return observador_ != nullptr; }
  void Notificar(std::string_view tipo, std::string mensaje, std::vector<Dato> datos);
  // Raises `error`, unless the observer gathers every error (a dry run): then
  // the step goes on as if the value were empty.
  void Fallar(const ExportError& error, std::string_view tipo, std::vector<Dato> datos);
  // The element's trimmed id; a missing one fails as above and reads as ''.
  template <typename HacerPosicion>
  std::string Id(const saga::Element& elemento, HacerPosicion hacerPosicion) {
    if (std::optional<std::string> id = elemento.Attribute("id")) return Recortar(std::move(*id));
    return IdQueFalta(elemento, hacerPosicion());
  }
  std::string IdQueFalta(const saga::Element& elemento, const Posicion& posicion);
  // The same as a view of the file's bytes, or of `aparte` when the value had
  // to be converted (or is missing): the lookups of ExportarAsignaciones, once
  // per assigned subject and teacher, need no copy of it.
  template <typename HacerPosicion>
  std::string_view IdVista(const saga::Element& elemento, std::string& aparte, HacerPosicion hacerPosicion) {
    if (std::optional<std::string_view> id = elemento.AttributeView("id", aparte)) return RecortarVista(*id);
    aparte = IdQueFalta(elemento, hacerPosicion());
    return aparte;
  }
  // When observing: an id that will not come back from IDSAGA as it is, and
  // one already given by an earlier element of the same list.
  using IdsVistos = tables::TextIndex;  // each id and the first element that had it
  void RevisarElemento(std::string_view tabla, const saga::Element& elemento, const Posicion& posicion,
                       const std::string& id, IdsVistos& vistos);
  // The code `codigos` gives for `propuesto`; an observer hears when it had
  // to change to stay unique.
  std::string CodigoUnico(ListaCodigos& codigos, std::string_view tabla, const std::string& id,
                          const std::string& nombre, std::string propuesto);

  const saga::Document& documento_;
  Observador* observador_;
  tables::TableReplacement* reemplazo_;
  text::RegionalSettings ajustes_;
  const Progreso progreso_;  // a copy: callers may pass a temporary
  std::filesystem::path preparada_;  // the staging file of the table being made
  ResumenExportacion resumen_;
  // What ExportarAsignaciones reads of ASIGNOMT, PROFT and GRUPOST.
  std::optional<TablaAnotada> asignaturas_, profesores_, grupos_;
  // ExportarAsignaciones' state from record to record, and its steps
  // (asignaciones.cpp).
  class Asignaciones;
};

}  // namespace pontexa::exportacion
