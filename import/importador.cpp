#include "import/importador.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "import/detail/importador_core.h"
#include "platform/file_probes.h"
#include "platform/utf8_path.h"
#include "tables/table_replacement.h"
#include "tables/text_index.h"
#include "text/cp1252.h"

namespace pontexa::importacion {

Importador::Importador(saga::Document& documento, const std::filesystem::path& carpeta,
                       const text::RegionalSettings& ajustes, const Progreso& progreso, Observador* observador,
                       std::vector<std::uint64_t>* firmas)
    : documento_(documento),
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

ResumenImportacion Importador::Ejecutar() {
  const ResumenImportacion resumen = Construir();
  Colocar();
  return resumen;
}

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

void Importador::Notificar(std::string_view tipo, std::string mensaje, std::vector<Dato> datos) {
  observador_->Avisar({std::move(tipo), std::move(mensaje), std::move(datos)});
}

std::uint64_t FirmaDeEntrada(std::string_view dia, std::string_view intervalo, std::string_view asignatura,
                             std::string_view grupo, std::string_view profesor, std::string_view aula) {
  // FNV-1a over the parts, each closed by a byte no text holds: two inputs
  // share a signature only when they agree (collisions aside, which a count
  // of changes can bear).
  std::uint64_t firma = 14695981039346656037ull;
  for (std::string_view parte : {dia, intervalo, asignatura, grupo, profesor, aula}) {
    for (const char c : parte) firma = (firma ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    firma = (firma ^ 0x1Fu) * 1099511628211ull;
  }
  return firma;
}

namespace {

// The id of the first `elemento` in the first `contenedor` of an input.
std::string IdDe(const saga::Element& entrada, std::string_view contenedor, std::string_view elemento) {
  const saga::Element primero = entrada.SelectSingleNode(contenedor).SelectSingleNode(elemento);
  return primero ? primero.Attribute("id").value_or(std::string()) : std::string();
}

// The inputs of the sections the file holds now, as FirmaDeEntrada.
std::vector<std::uint64_t> FirmasActuales(const saga::Document& documento) {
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
      if (actividadesPorId.Insert(actividad.Attribute("id").value_or(std::string()),
                                  static_cast<std::uint32_t>(asignaturas.size())))
        asignaturas.push_back(actividad.Attribute("subject").value_or(std::string()));
    }
    const std::vector<saga::Element> entradas = horario.ElementsAlong("inputs/input");
    firmas.reserve(firmas.size() + entradas.size());
    for (const saga::Element& entrada : entradas) {
      const std::string actividad = entrada.Attribute("activity").value_or(std::string());
      const std::optional<std::size_t> asignatura = actividadesPorId.Find(actividad);
      firmas.push_back(FirmaDeEntrada(entrada.Attribute("day").value_or(std::string()),
                                      entrada.Attribute("interval").value_or(std::string()),
                                      asignatura ? asignaturas[*asignatura] : actividad,
                                      IdDe(entrada, "groups", "group"), IdDe(entrada, "members", "member"),
                                      IdDe(entrada, "locations", "location")));
    }
  }
  return firmas;
}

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

}  // namespace

namespace {

// The import proper, by the holder of the folder's reservation.
ResumenImportacion ImportarReservada(saga::Document& documento, const std::filesystem::path& carpeta,
                                     const text::RegionalSettings& ajustes, const Progreso& progreso,
                                     Observador* observador) {
  // A crashed export may have left its tables half switched; finish that
  // first, where the folder can be written (an import only reads it).
  if (tables::InterruptedReplacementPending(carpeta)) tables::RecoverInterruptedReplacement(carpeta);
  return Importador(documento, carpeta, ajustes, progreso, observador).Ejecutar();
}

tables::TransferLock ReservaCarpeta(const std::filesystem::path& carpeta, const tables::LockWait& espera) {
  return tables::TransferLock::ForExchangeFolder(carpeta, tables::TransferLock::Use::Read, espera);
}

}  // namespace

ResumenImportacion Importar(saga::Document& documento, const std::filesystem::path& carpeta,
                            const text::RegionalSettings& ajustes, const Progreso& progreso,
                            const tables::LockWait& espera, Observador* observador) {
  const tables::TransferLock reserva = ReservaCarpeta(carpeta, espera);
  return ImportarReservada(documento, carpeta, ajustes, progreso, observador);
}

ResumenImportacion ImportarYGuardar(saga::Document& documento, const std::filesystem::path& carpeta,
                                    const text::RegionalSettings& ajustes, const Progreso& progreso,
                                    const tables::LockWait& espera) {
  const tables::TransferLock archivo = tables::TransferLock::ForSagaFile(documento.Path(), espera);
  const tables::TransferLock reserva = ReservaCarpeta(carpeta, espera);
  const ResumenImportacion resumen = ImportarReservada(documento, carpeta, ajustes, progreso, {});
  documento.Save();
  return resumen;
}

ResumenImportacion ImportarArchivo(const std::filesystem::path& archivo, const std::filesystem::path& carpeta,
                                   const text::RegionalSettings& ajustes, const Progreso& progreso,
                                   const tables::LockWait& espera, Observador* observador) {
  // Reserved before it is read, so that two imports into one file never
  // lose one another's work.
  const tables::TransferLock reservaArchivo = tables::TransferLock::ForSagaFile(archivo, espera);
  const tables::TransferLock reserva = ReservaCarpeta(carpeta, espera);
  saga::Document documento = CargarParaImportar(archivo);
  const ResumenImportacion resumen = ImportarReservada(documento, carpeta, ajustes, progreso, observador);
  documento.Save();
  return resumen;
}

namespace {

// What would stop the save of the SAGA file, found without it.
void ComprobarGuardado(const std::filesystem::path& archivo, Observador& observador) {
  const std::filesystem::path real = platform::FinalTarget(archivo);
  try {
    platform::RequireReplaceable(real);
  } catch (const pontexa::Error& error) {
    observador.Fallar({"archivo_no_sustituible", error.what(), {DatoTexto("archivo", platform::Utf8(archivo))}});
  }
  const std::filesystem::path carpeta = real.parent_path().empty() ? "." : real.parent_path();
  if (!platform::FolderTakesNewFiles(carpeta)) {
    observador.Fallar({"carpeta_no_escribible",
                       "No se puede guardar " + platform::Quoted(archivo) + ": no se pueden crear archivos en la carpeta " +
                           platform::Quoted(carpeta),
                       {DatoTexto("archivo", platform::Utf8(archivo)), DatoTexto("carpeta", platform::Utf8(carpeta))}});
  }
}

}  // namespace

ComprobacionImportacion ComprobarImportacion(const std::filesystem::path& archivo,
                                             const std::filesystem::path& carpeta,
                                             const text::RegionalSettings& ajustes, Observador& observador) {
  ComprobacionImportacion comprobacion;
  if (tables::InterruptedReplacementPending(carpeta)) {
    observador.Avisar({"reemplazo_pendiente",
                       "En la carpeta " + platform::Quoted(carpeta) +
                           " quedó a medias una sustitución de tablas; la importación real la completará antes de "
                           "leerlas, así que lee tablas distintas de las que se han comprobado aquí",
                       {DatoTexto("carpeta", platform::Utf8(carpeta))}});
  }
  ComprobarGuardado(archivo, observador);
  try {
    // Loaded once, as the export loads it (never saved, so nothing of the
    // layout is kept): the section it holds is compared, then replaced in
    // memory as the real run replaces it; every read gives the same.
    saga::Document documento = saga::Document::Load(archivo, saga::kReadOnly);
    std::vector<std::uint64_t> antes, despues;
    Importador importador(documento, carpeta, ajustes, {}, &observador, &despues);
    {
      // Walking a large section costs about what the import itself does; on
      // a second core it costs no waiting. Both only read the document
      // until Colocar().
      std::exception_ptr fallo;
      std::jthread lector([&] {
        try {
          antes = FirmasActuales(documento);
        } catch (...) {
          fallo = std::current_exception();
        }
      });
      comprobacion.resumen = importador.Construir();
      lector.join();
      if (fallo) std::rethrow_exception(fallo);
    }
    importador.Colocar();
    comprobacion.cambios = Comparar(std::move(antes), std::move(despues));
    comprobacion.completa = true;
  } catch (const pontexa::Error& error) {
    observador.Fallar({"error", error.what()});
  }
  return comprobacion;
}

}  // namespace pontexa::importacion
