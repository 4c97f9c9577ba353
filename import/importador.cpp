/*
 * Builds a time-tables section from Mirvane's tables in two halves. Construir only reads the
 * document: it opens the section writer and the six tables, writes days, then groups, members and
 * activities, then inputs, and closes them all. Colocar then swaps the built section into the
 * document. Importacion owns the Importador and the signature vector it fills on request, while
 * FirmasDeLasEntradas and Comparar hash a document's existing inputs with the same FirmaDeEntrada
 * and count how two such lists differ.
 */
#include "import/importador.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "import/detail/importador_core.h"
#include "tables/text_index.h"

namespace pontexa::importacion {

// The table members receive the folder, their table name and the regional settings; AbrirTablas
// opens them during Construir, and seccion_ is written apart from the document until Colocar.
Importador::Importador(saga::Document& documento, const std::filesystem::path& carpeta,
                       const text::RegionalSettings& ajustes, const Progreso& progreso, Observador* observador,
                       std::vector<std::uint64_t>* firmas)
    : documento_(documento),
      carpeta_(carpeta),
      observador_(observador),
      firmas_(firmas),
      ajustes_(ajustes),
      progreso_(progreso),
      wwTableNomAsg(carpeta, "ASIGNOMT", ajustes),
      wwTableAulas(carpeta, "AULAT", ajustes),
      wwTableGrupos(carpeta, "GRUPOST", ajustes),
      wwTableDiasHoras(carpeta, "DIASHORAST", ajustes),
      wwTableProfesor(carpeta, "PROFT", ajustes),
      wwTableSoluc(carpeta, "SOLUC", ajustes),
      seccion_(documento) {}

void Importador::InformarProgreso(std::string_view seccion, std::size_t hecho, std::size_t total) const {
  if (progreso_) progreso_(seccion, hecho, total);
}

// AbrirHorario throws before any table is opened when the document has no root element. The tables
// are closed and the working lists cleared before the section itself is closed, and resumen_ is
// returned as the steps left it.
ResumenImportacion Importador::Construir() {
  AbrirHorario();
  AbrirTablas();
  EscribirDias();
  EscribirGruposMiembrosActividades();
  EscribirEntradas();
  CerrarTablas();
  ListaActividades.clear();
  ListaAsignaturas.clear();
  CerrarHorario();
  return resumen_;
}

void Importador::Colocar() { ReemplazarSeccion(); }

// Through Avisar the Aviso is built, and mensaje and datos moved, only when the observer wants the
// case whole; otherwise the case is only counted.
void Importador::Notificar(std::string_view tipo, std::string mensaje, std::vector<Dato> datos) {
  Avisar(*observador_, tipo, [&] { return Aviso{tipo, std::move(mensaje), std::move(datos)}; });
}

std::uint64_t FirmaDeEntrada(std::string_view dia, std::string_view intervalo, std::string_view asignatura,
                             std::string_view grupo, std::string_view profesor, std::string_view aula) {
  // FNV-1a over the parts, each closed by a byte no text holds: two inputs
  // share a signature only when they agree (collisions aside, which a count
  // of changes can bear).
  std::uint64_t firma = 14695981039346656037ull;
  for (std::string_view parte : {dia, intervalo, asignatura, grupo, profesor, aula}) {
    for (const char c : parte) firma = (firma ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The 0x1F closing each part keeps boundaries apart, so ("ab","c") and ("a","bc") feed
    // different byte streams.
    firma = (firma ^ 0x1Fu) * 1099511628211ull;
  }
  return firma;
}

namespace {

// The id of the first `elemento` in the first `contenedor` of an input.
std::string IdDe(const saga::Element& entrada, std::string_view contenedor, std::string_view elemento) {
  const saga::Element primero = entrada.SelectSingleNode(contenedor).SelectSingleNode(elemento);
  // Empty when no such element is found or it has no id attribute.
  return primero ? primero.Attribute("id").value_or(std::string()) : std::string();
}

}  // namespace

// One signature per input, in document order, across every time-table of every time-tables child;
// a document without a root element gives none.
std::vector<std::uint64_t> FirmasDeLasEntradas(const saga::Document& documento) {
  std::vector<std::uint64_t> firmas;
  const saga::Element raiz = documento.DocumentElement();
  if (!raiz) return firmas;
  for (const saga::Element& horario : raiz.ElementsAlong(std::string(kSeccionHorarios) + "/time-table")) {
    // Each activity's subject, the first activity of an id counting.
    const std::vector<saga::Element> actividades = horario.ElementsAlong("activities/activity");
    tables::TextIndex actividadesPorId(actividades.size());
    std::vector<std::string> asignaturas;
    asignaturas.reserve(actividades.size());
    for (const saga::Element& actividad : actividades) {
      // The stored value is the index the subject is about to take in asignaturas; a repeated id
      // is not inserted, so nothing is pushed and the indices stay aligned.
      if (actividadesPorId.Insert(actividad.Attribute("id").value_or(std::string()),
                                  static_cast<std::uint32_t>(asignaturas.size())))
        asignaturas.push_back(actividad.Attribute("subject").value_or(std::string()));
    }
    const std::vector<saga::Element> entradas = horario.ElementsAlong("inputs/input");
    firmas.reserve(firmas.size() + entradas.size());
    for (const saga::Element& entrada : entradas) {
      const std::string actividad = entrada.Attribute("activity").value_or(std::string());
      const std::optional<std::size_t> asignatura = actividadesPorId.Find(actividad);
      // An input whose activity is not in the index uses the activity id itself as its subject
      // part.
      firmas.push_back(FirmaDeEntrada(entrada.Attribute("day").value_or(std::string()),
                                      entrada.Attribute("interval").value_or(std::string()),
                                      asignatura ? asignaturas[*asignatura] : actividad,
                                      IdDe(entrada, "groups", "group"), IdDe(entrada, "members", "member"),
                                      IdDe(entrada, "locations", "location")));
    }
  }
  return firmas;
}

// Counts multiset differences by merging sorted copies taken by value; equal signatures pair off
// one for one. Example: antes {5,5,7}, despues {5,9}: 5 pairs with 5, then 5 and 7 are quitadas
// and 9 anadida, giving antes 3, despues 2, anadidas 1, quitadas 2.
CambiosHorario Comparar(std::vector<std::uint64_t> antes, std::vector<std::uint64_t> despues) {
  CambiosHorario cambios{antes.size(), despues.size(), 0, 0};
  std::sort(antes.begin(), antes.end());
  std::sort(despues.begin(), despues.end());
  std::size_t i = 0, j = 0;
  while (i < antes.size() || j < despues.size()) {
    if (j == despues.size() || (i < antes.size() && antes[i] < despues[j])) {
      ++cambios.quitadas;
      ++i;
    } else if (i == antes.size() || despues[j] < antes[i]) {
      ++cambios.anadidas;
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return cambios;
}

// The Importador gets firmas_'s address only when conFirmas is set; firmas_ is declared before
// importador_, so it outlives the pointer.
Importacion::Importacion(saga::Document& documento, const std::filesystem::path& carpeta,
                         const text::RegionalSettings& ajustes, Opciones opciones)
    : importador_(std::make_unique<Importador>(documento, carpeta, ajustes, opciones.progreso, opciones.observador,
                                               opciones.conFirmas ? &firmas_ : nullptr)) {
  // Set here, before Construir opens the tables.
  if (opciones.tablasCompartidas) importador_->CompartirTablas();
}

Importacion::~Importacion() = default;

ResumenImportacion Importacion::Construir() { return importador_->Construir(); }

const NombradosEnLaSeccion& Importacion::Nombrados() const { return importador_->Nombrados(); }

std::vector<std::uint64_t> Importacion::TomarFirmas() { return std::move(firmas_); }

void Importacion::Colocar() { importador_->Colocar(); }

}  // namespace pontexa::importacion
