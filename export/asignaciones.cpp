// ASIGT: one record per subject assigned to a group, groups and their
// assigned subjects in document order. Each record names the subject, its
// last assigned teacher and the group by the codes the earlier steps gave
// them, looked up by SAGA id in what those steps noted; a lookup that finds
// nothing leaves its values empty, and an observer hears of it before the
// record is written.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/detail/avisos_asignaciones.h"
#include "export/detail/codigos.h"
#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"

namespace pontexa::exportacion {
namespace {

constexpr const char* kAsignadas = "assigned-subjects";
constexpr const char* kAsignada = "assigned-subject";
constexpr const char* kDocentes = "assigned-teachers";
constexpr const char* kDocente = "assigned-teacher";

// Field numbers in what each earlier step noted (0 is IDSAGA).
constexpr std::size_t kAbrevGrupo = 1, kTurno = 2, kNivel = 3, kCurso = 4, kLetra = 5;
constexpr std::size_t kAbrevProfesor = 1;
constexpr std::size_t kCodAsignatura = 1, kHorasAsignatura = 2;

std::string Contexto(std::string_view de, std::string_view id) { return std::string(de) + " " + Citar(id); }

// One record per assigned subject, known before the first: the table goes
// to its file as it is made instead of waiting whole in memory.
std::size_t ContarAsignadas(const std::vector<saga::Element>& grupos) {
  std::size_t total = 0;
  for (const saga::Element& grupo : grupos)
    RecorrerDosPasos(grupo, kAsignadas, kAsignada, [&](const saga::Element&) { ++total; });
  return total;
}

bool TieneAsignadas(const saga::Element& grupo) {
  for (saga::Element asignadas = grupo.SelectSingleNode(kAsignadas); asignadas;
       asignadas = asignadas.NextSibling(kAsignadas))
    if (asignadas.SelectSingleNode(kAsignada)) return true;
  return false;
}

// What every record of a group takes from the group's GRUPOST record.
struct ValoresDeGrupo {
  std::string_view codigo, turno, nivel, curso, letra;
};

std::optional<ValoresDeGrupo> BuscarGrupo(const TablaAnotada& grupos, std::string_view id) {
  const std::optional<TablaAnotada::Registro> registro = grupos.Buscar(id);
  if (!registro) return std::nullopt;
  return ValoresDeGrupo{registro->Valor(kAbrevGrupo), registro->Valor(kTurno), registro->Valor(kNivel),
                        registro->Valor(kCurso), registro->Valor(kLetra)};
}

// What ASIGT takes from a subject's hours, worked out once per subject:
// thousands of assignments share a few subjects.
struct HorasDeAsignatura {
  std::optional<double> valor;           // HORAS; nothing leaves it empty
  bool sonNumero = true;                 // false: a text that is no number, read as 1
  std::optional<std::int32_t> sesiones;  // nothing: the hours do not fit a 32-bit integer
  std::string textoSesiones;             // SESIONES
};

HorasDeAsignatura CalcularHoras(std::string_view horas) {
  HorasDeAsignatura calculadas;
  calculadas.valor = HorasComoNumero(horas);
  // Text that is no number reads as 1: only then is it worth a second look.
  calculadas.sonNumero = calculadas.valor != 1.0 || HorasSonNumero(horas);
  calculadas.sesiones = TechoDeHoras(calculadas.valor.value_or(0.0));
  calculadas.textoSesiones = Sesiones(calculadas.sesiones.value_or(0));
  return calculadas;
}

// What a record takes from its subject's ASIGNOMT record.
struct ValoresDeAsignatura {
  std::string_view codigo, horas;
  const HorasDeAsignatura* calculadas;
};

// The subjects' lookups in ASIGNOMT, with each subject record's hours
// worked out the first time it is found.
class Asignaturas {
 public:
  explicit Asignaturas(const TablaAnotada& tabla)
      : tabla_(tabla), porRegistro_(tabla.Registros(), 0), sinAsignatura_(CalcularHoras({})) {}

  std::optional<ValoresDeAsignatura> Buscar(std::string_view id) {
    const std::optional<TablaAnotada::Registro> registro = tabla_.Buscar(id);
    if (!registro) return std::nullopt;
    const std::string_view horas = registro->Valor(kHorasAsignatura);
    std::uint32_t& deEsta = porRegistro_[registro->Numero()];
    if (deEsta == 0) {
      calculadas_.push_back(CalcularHoras(horas));
      deEsta = static_cast<std::uint32_t>(calculadas_.size());
    }
    return ValoresDeAsignatura{registro->Valor(kCodAsignatura), horas, &calculadas_[deEsta - 1]};
  }
  // A subject not found: empty code and hours.
  ValoresDeAsignatura Ninguna() const { return {{}, {}, &sinAsignatura_}; }

 private:
  const TablaAnotada& tabla_;
  // Per subject record, its hours' number in `calculadas_` plus one (0: not
  // yet): four bytes a record keep the lookups compact.
  std::vector<std::uint32_t> porRegistro_;
  std::vector<HorasDeAsignatura> calculadas_;
  const HorasDeAsignatura sinAsignatura_;
};

// ASIGT's fields by number, and one record written with them.
class RegistrosAsigt {
 public:
  explicit RegistrosAsigt(tables::DbfWriter& tabla)
      : tabla_(tabla),
        casig_(tabla.FieldIndex("CASIG")),
        cprof_(tabla.FieldIndex("CPROF")),
        cgrup_(tabla.FieldIndex("CGRUP")),
        caula_(tabla.FieldIndex("CAULA")),
        turno_(tabla.FieldIndex("TURNO")),
        nivel_(tabla.FieldIndex("NIVEL")),
        curso_(tabla.FieldIndex("CURSO")),
        grupo_(tabla.FieldIndex("GRUPO")),
        horas_(tabla.FieldIndex("HORAS")),
        sesiones_(tabla.FieldIndex("SESIONES")) {}

  std::size_t Escritos() const { return tabla_.RecordCount(); }

  void Escribir(const ValoresDeGrupo& grupo, const ValoresDeAsignatura& asignatura, std::string_view codigoProfesor) {
    const HorasDeAsignatura& horas = *asignatura.calculadas;
    tabla_.Append();
    tabla_.SetString(casig_, asignatura.codigo);
    tabla_.SetString(cprof_, codigoProfesor);
    tabla_.SetString(cgrup_, grupo.codigo);
    tabla_.SetString(caula_, "");
    tabla_.SetString(turno_, grupo.turno);
    tabla_.SetString(nivel_, grupo.nivel);
    tabla_.SetString(curso_, grupo.curso);
    tabla_.SetString(grupo_, grupo.letra);
    // Hours that do not fit get here only in a dry run: the record without them.
    if (horas.valor && horas.sesiones) tabla_.SetFloat(horas_, *horas.valor);
    tabla_.SetString(sesiones_, horas.textoSesiones);
    tabla_.Post();
  }

 private:
  tables::DbfWriter& tabla_;
  const std::size_t casig_, cprof_, cgrup_, caula_, turno_, nivel_, curso_, grupo_, horas_, sesiones_;
};

}  // namespace

// The step's state from record to record, and its steps: look up, tell the
// observer what the record loses, write.
class Exportador::Asignaciones {
 public:
  Asignaciones(Exportador& exportador, tables::DbfWriter& tabla, std::size_t total)
      : exportador_(exportador),
        grupost_(*exportador.grupos_),
        proft_(*exportador.profesores_),
        asignomt_(*exportador.asignaturas_),
        registros_(tabla),
        total_(total) {}

  void ExportarGrupo(const saga::Element& grupo, std::size_t numero) {
    // ExportarGrupos has already refused a group without id.
    const std::string id = AtributoRecortado(grupo, "id");
    const std::optional<ValoresDeGrupo> encontrado = BuscarGrupo(grupost_, id);
    if (exportador_.Observando()) AvisarDeGrupo(grupo, numero, id, encontrado.has_value());
    const ValoresDeGrupo valores = encontrado.value_or(ValoresDeGrupo{});
    std::size_t j = 0;
    RecorrerDosPasos(grupo, kAsignadas, kAsignada,
                     [&](const saga::Element& asignada) { ExportarAsignada(asignada, ++j, id, valores); });
  }

 private:
  void AvisarDeGrupo(const saga::Element& grupo, std::size_t numero, std::string_view id, bool encontrado) {
    if (!encontrado) Avisar(kGrupoDesconocido, [&] { return GrupoDesconocido(id, numero, grupo.Line()); });
    if (!TieneAsignadas(grupo))
      Avisar(kGrupoSinAsignaturas, [&] { return GrupoSinAsignaturas(id, numero, grupo.Line()); });
  }

  // The record of the group's assigned subject number `numero`.
  void ExportarAsignada(const saga::Element& asignada, std::size_t numero, std::string_view idGrupo,
                        const ValoresDeGrupo& grupo) {
    const std::string_view idAsignatura = exportador_.IdVista(asignada, idAsignaturaAparte_, [&] {
      return Posicion{kAsignada, numero, Contexto("del grupo", idGrupo)};
    });
    const AsignadaEnCurso enCurso{idGrupo, idAsignatura, registros_.Escritos() + 1};
    const std::optional<ValoresDeAsignatura> encontrada = asignomt_.Buscar(enCurso.idAsignatura);
    if (!encontrada && exportador_.Observando())
      Avisar(kAsignaturaDesconocida, [&] { return AsignaturaDesconocida(enCurso, asignada.Line()); });
    const ValoresDeAsignatura asignatura = encontrada.value_or(asignomt_.Ninguna());
    const std::string_view codigoProfesor = UltimoProfesor(asignada, enCurso);
    ComprobarHoras(asignada, enCurso, asignatura);
    registros_.Escribir(grupo, asignatura, codigoProfesor);
    exportador_.InformarProgreso(intercambio::kAsigt.name, registros_.Escritos(), total_);
  }

  // The code of the last teacher assigned, empty when it is not found (or
  // there is none). An observer hears of every teacher that does not give it.
  std::string_view UltimoProfesor(const saga::Element& asignada, const AsignadaEnCurso& enCurso) {
    docentes_.clear();
    // All of them first: whether a teacher is the last decides what is told.
    RecorrerDosPasos(asignada, kDocentes, kDocente,
                     [&](const saga::Element& docente) { docentes_.push_back(docente); });
    std::string_view codigo;
    bool algunoEncontrado = false;
    for (std::size_t k = 0; k < docentes_.size(); ++k) {
      const std::string_view id = exportador_.IdVista(docentes_[k], idProfesorAparte_, [&] {
        return Posicion{kDocente, k + 1,
                        Contexto("de la asignatura asignada", enCurso.idAsignatura) + " " +
                            Contexto("del grupo", enCurso.idGrupo)};
      });
      const std::optional<TablaAnotada::Registro> registro = proft_.Buscar(id);
      codigo = registro ? registro->Valor(kAbrevProfesor) : std::string_view();
      if (exportador_.Observando()) {
        const ProfesorBuscado buscado{id, docentes_[k], registro.has_value(), k + 1 == docentes_.size(),
                                      algunoEncontrado};
        if (const std::optional<std::string_view> tipo = TipoDeAvisoDeProfesor(buscado)) {
          Avisar(*tipo, [&] { return *AvisoDeProfesor(enCurso, buscado); });
        }
      }
      algunoEncontrado = algunoEncontrado || registro.has_value();
    }
    return codigo;
  }

  // Hours that are no number are told; hours that do not fit stop the export.
  void ComprobarHoras(const saga::Element& asignada, const AsignadaEnCurso& enCurso,
                      const ValoresDeAsignatura& asignatura) {
    if (exportador_.Observando() && !asignatura.calculadas->sonNumero)
      Avisar(kHorasNoNumericas, [&] { return HorasNoNumericas(enCurso, asignada.Line(), asignatura.horas); });
    if (!asignatura.calculadas->sesiones) {
      exportador_.Fallar(HorasFueraDeRango(enCurso, asignatura.codigo, asignatura.horas), "horas_fuera_de_rango",
                         DatosDeAsignada(enCurso, asignada.Line()));
    }
  }

  // Built only where someone wants the case whole; past the examples a
  // report keeps of its kind, only counted.
  template <typename Construir>
  void Avisar(std::string_view tipo, Construir&& construir) {
    pontexa::Avisar(*exportador_.observador_, tipo, std::forward<Construir>(construir));
  }

  Exportador& exportador_;
  const TablaAnotada& grupost_;
  const TablaAnotada& proft_;
  Asignaturas asignomt_;
  RegistrosAsigt registros_;
  const std::size_t total_;
  std::vector<saga::Element> docentes_;  // of the assigned subject at hand
  std::string idAsignaturaAparte_, idProfesorAparte_;  // what IdVista converts
};

void Exportador::ExportarAsignaciones() {
  const tables::TableLayout& layout = intercambio::kAsigt;
  const std::vector<saga::Element> grupos = documento_.ElementsAlong("/document/groups/group");
  const std::size_t total = ContarAsignadas(grupos);
  tables::DbfWriter tabla(layout);
  Empezar(layout, tabla, total);
  // What the earlier steps wrote, as they noted it.
  if (!asignaturas_ || !profesores_ || !grupos_)
    throw ExportError("ASIGT se hace con ASIGNOMT, PROFT y GRUPOST: han de hacerse antes");
  Asignaciones asignaciones(*this, tabla, total);
  InformarProgreso(layout.name, 0, total);
  for (std::size_t i = 0; i < grupos.size(); ++i) asignaciones.ExportarGrupo(grupos[i], i + 1);
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
