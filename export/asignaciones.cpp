#include <optional>
#include <vector>

#include "export/detail/codigos.h"
#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"
#include "text/cp1252.h"
#include "text/numbers.h"

namespace pontexa::exportacion {
namespace {

std::string Contexto(std::string_view de, std::string_view id) { return std::string(de) + " " + Citar(id); }

std::string Numero(std::size_t n) { return text::FormatInteger(static_cast<std::int64_t>(n)); }

// Common where subjects are taught by two: made only when shown.
std::string MensajeProfesorDescartado(const Aviso& aviso) {
  const auto citar = [&](std::string_view clave) { return "'" + std::string(aviso.Valor(clave)) + "'"; };
  return "El profesor " + citar("profesor") + " de la asignatura " + citar("asignatura") + " del grupo " +
         citar("grupo") + " (línea " + std::string(aviso.Valor("linea")) +
         ") está en PROFT pero no cuenta: el registro " + std::string(aviso.Valor("registro")) +
         " de ASIGT lleva solo el último profesor asignado";
}

}  // namespace

namespace {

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

}  // namespace

void Exportador::ExportarAsignaciones() {
  const tables::TableLayout& layout = intercambio::kAsigt;
  const std::vector<saga::Element> elementosGrupo = documento_.ElementsAlong("/document/groups/group");
  constexpr const char* kAsignadas = "assigned-subjects";
  constexpr const char* kAsignada = "assigned-subject";
  constexpr const char* kDocentes = "assigned-teachers";
  constexpr const char* kDocente = "assigned-teacher";
  // One record per assigned subject, known before the first: the table goes
  // to its file as it is made instead of waiting whole in memory.
  std::size_t total = 0;
  for (const saga::Element& grupo : elementosGrupo)
    RecorrerDosPasos(grupo, kAsignadas, kAsignada, [&](const saga::Element&) { ++total; });

  tables::DbfWriter tabla(layout);
  const std::size_t casig = tabla.FieldIndex("CASIG"), cprof = tabla.FieldIndex("CPROF"),
                    cgrup = tabla.FieldIndex("CGRUP"), caula = tabla.FieldIndex("CAULA"),
                    turnoCampo = tabla.FieldIndex("TURNO"), nivelCampo = tabla.FieldIndex("NIVEL"),
                    cursoCampo = tabla.FieldIndex("CURSO"), grupoCampo = tabla.FieldIndex("GRUPO"),
                    horasCampo = tabla.FieldIndex("HORAS"), sesionesCampo = tabla.FieldIndex("SESIONES");
  Empezar(layout, tabla, total);

  // What the earlier steps wrote, as they noted it.
  if (!asignaturas_ || !profesores_ || !grupos_)
    throw ExportError("ASIGT se hace con ASIGNOMT, PROFT y GRUPOST: han de hacerse antes");
  const TablaAnotada& grupos = *grupos_;
  const TablaAnotada& profesores = *profesores_;
  const TablaAnotada& asignaturas = *asignaturas_;
  // Field numbers in what each one noted (0 is IDSAGA).
  constexpr std::size_t kAbrevGrupo = 1, kTurno = 2, kNivel = 3, kCurso = 4, kLetra = 5;
  constexpr std::size_t kAbrevProfesor = 1;
  constexpr std::size_t kCodAsignatura = 1, kHorasAsignatura = 2;
  // The hours of each subject record as worked out, and of a subject not found.
  // Per subject record, its hours as worked out (their number in `horas`
  // plus one; 0: not yet): four bytes a record keep the lookups compact.
  std::vector<std::uint32_t> horasPorAsignatura(asignaturas.Registros(), 0);
  std::vector<HorasDeAsignatura> horasCalculadas;
  const HorasDeAsignatura sinAsignatura = CalcularHoras({});
  std::vector<saga::Element> docentes;  // of the assigned subject at hand
  std::string idAsignaturaAparte, idProfesorAparte;  // what IdVista converts

  InformarProgreso(layout.name, 0, total);

  for (std::size_t i = 0; i < elementosGrupo.size(); ++i) {
    // ExportarGrupos has already refused a group without id.
    const std::string idGrupo = AtributoRecortado(elementosGrupo[i], "id");
    std::string_view codGrupo, turno, nivel, curso, letra;
    if (const std::optional<TablaAnotada::Registro> registro = grupos.Buscar(idGrupo)) {
      codGrupo = registro->Valor(kAbrevGrupo);
      turno = registro->Valor(kTurno);
      nivel = registro->Valor(kNivel);
      curso = registro->Valor(kCurso);
      letra = registro->Valor(kLetra);
    } else if (Observando()) {
      Notificar("grupo_desconocido",
                "El grupo " + Citar(idGrupo) + " (group número " + Numero(i + 1) + ", línea " +
                    Numero(elementosGrupo[i].Line()) + ") no se encuentra en GRUPOST: sus asignaciones llevan vacíos "
                    "CGRUP, TURNO, NIVEL, CURSO y GRUPO",
                {DatoTexto("idsaga", text::AnsiToUtf8(idGrupo)), DatoNumero("numero", i + 1),
                 DatoNumero("linea", elementosGrupo[i].Line())});
    }
    if (Observando() && !elementosGrupo[i].SelectSingleNode(kAsignadas).SelectSingleNode(kAsignada)) {
      bool alguna = false;
      RecorrerDosPasos(elementosGrupo[i], kAsignadas, kAsignada, [&](const saga::Element&) { alguna = true; });
      if (!alguna) {
        Notificar("grupo_sin_asignaturas",
                  "El grupo " + Citar(idGrupo) + " (línea " + Numero(elementosGrupo[i].Line()) +
                      ") no tiene asignaturas asignadas: no da ningún registro en ASIGT",
                  {DatoTexto("idsaga", text::AnsiToUtf8(idGrupo)), DatoNumero("numero", i + 1),
                   DatoNumero("linea", elementosGrupo[i].Line())});
      }
    }
    std::size_t j = 0;
    RecorrerDosPasos(elementosGrupo[i], kAsignadas, kAsignada, [&](const saga::Element& asignada) {
      ++j;
      const std::string_view idAsignatura = IdVista(asignada, idAsignaturaAparte, [&] {
        return Posicion{"assigned-subject", j, Contexto("del grupo", idGrupo)};
      });
      // Where an assignment is, for the observer's messages.
      auto datosAsignada = [&](const saga::Element& elemento) {
        std::vector<Dato> datos;
        datos.reserve(6);  // room for what the callers add
        datos.push_back(DatoTexto("grupo", text::AnsiToUtf8(idGrupo)));
        datos.push_back(DatoTexto("asignatura", text::AnsiToUtf8(idAsignatura)));
        datos.push_back(DatoNumero("registro", tabla.RecordCount() + 1));
        datos.push_back(DatoNumero("linea", elemento.Line()));
        return datos;
      };
      std::string_view codAsig, horas;
      const HorasDeAsignatura* calculadas = &sinAsignatura;
      if (const std::optional<TablaAnotada::Registro> registro = asignaturas.Buscar(idAsignatura)) {
        codAsig = registro->Valor(kCodAsignatura);
        horas = registro->Valor(kHorasAsignatura);
        std::uint32_t& deEsta = horasPorAsignatura[registro->Numero()];
        if (deEsta == 0) {
          horasCalculadas.push_back(CalcularHoras(horas));
          deEsta = static_cast<std::uint32_t>(horasCalculadas.size());
        }
        calculadas = &horasCalculadas[deEsta - 1];
      } else if (Observando()) {
        Notificar("asignatura_desconocida",
                  "La asignatura " + Citar(idAsignatura) + " asignada al grupo " + Citar(idGrupo) + " (línea " +
                      Numero(asignada.Line()) + ") no está en ASIGNOMT: el registro " +
                      Numero(tabla.RecordCount() + 1) + " de ASIGT lleva CASIG vacío",
                  datosAsignada(asignada));
      }
      std::string_view codProf;
      bool algunoEncontrado = false;
      // The teacher is the last one assigned, found or not.
      docentes.clear();
      RecorrerDosPasos(asignada, kDocentes, kDocente, [&](const saga::Element& docente) { docentes.push_back(docente); });
      for (std::size_t k = 0; k < docentes.size(); ++k) {
        codProf = {};
        const std::string_view idProfesor = IdVista(docentes[k], idProfesorAparte, [&] {
          return Posicion{"assigned-teacher", k + 1,
                          Contexto("de la asignatura asignada", idAsignatura) + " " + Contexto("del grupo", idGrupo)};
        });
        if (const std::optional<TablaAnotada::Registro> registro = profesores.Buscar(idProfesor)) {
          codProf = registro->Valor(kAbrevProfesor);
          algunoEncontrado = true;
          if (Observando() && k + 1 < docentes.size()) {
            std::vector<Dato> datos = datosAsignada(docentes[k]);
            datos.insert(datos.begin(), DatoTexto("profesor", text::AnsiToUtf8(idProfesor)));
            observador_->Avisar({"profesor_descartado", {}, std::move(datos), &MensajeProfesorDescartado});
          }
        } else if (Observando()) {
          const bool ultimo = k + 1 == docentes.size();
          std::vector<Dato> datos = datosAsignada(docentes[k]);
          datos.insert(datos.begin(), DatoTexto("profesor", text::AnsiToUtf8(idProfesor)));
          std::string mensaje = "El profesor " + Citar(idProfesor) + " de la asignatura " + Citar(idAsignatura) +
                                " del grupo " + Citar(idGrupo) + " (línea " + Numero(docentes[k].Line()) +
                                ") no está en PROFT";
          if (!ultimo) {
            Notificar("profesor_desconocido", mensaje + "; no es el último asignado, así que no cuenta", std::move(datos));
          } else if (algunoEncontrado) {
            Notificar("ultimo_profesor_desconocido",
                      mensaje + ": es el último asignado y deja CPROF vacío en el registro " +
                          Numero(tabla.RecordCount() + 1) + " de ASIGT aunque otro anterior sí estaba",
                      std::move(datos));
          } else {
            Notificar("profesor_desconocido",
                      mensaje + ": el registro " + Numero(tabla.RecordCount() + 1) + " de ASIGT lleva CPROF vacío",
                      std::move(datos));
          }
        }
      }

      if (Observando() && !calculadas->sonNumero) {
        std::vector<Dato> datos = datosAsignada(asignada);
        datos.push_back(DatoTexto("horas", text::AnsiToUtf8(horas)));
        Notificar("horas_no_numericas",
                  "Las horas " + Citar(horas) + " de la asignatura " + Citar(idAsignatura) + " del grupo " +
                      Citar(idGrupo) + " no son un número: el registro " + Numero(tabla.RecordCount() + 1) +
                      " de ASIGT cuenta 1",
                  std::move(datos));
      }
      const bool horasCaben = calculadas->sesiones.has_value();
      if (!horasCaben) {
        // Only a dry run goes on from here: the record without hours.
        Fallar(ExportError("Las horas " + Citar(horas) + " de la asignatura " + Citar(idAsignatura) + " (código " +
                           Citar(codAsig) + "), asignada al grupo " + Citar(idGrupo) +
                           ", no caben en un entero de 32 bits"),
               "horas_fuera_de_rango", datosAsignada(asignada));
      }
      tabla.Append();
      tabla.SetString(casig, codAsig);
      tabla.SetString(cprof, codProf);
      tabla.SetString(cgrup, codGrupo);
      tabla.SetString(caula, "");
      tabla.SetString(turnoCampo, turno);
      tabla.SetString(nivelCampo, nivel);
      tabla.SetString(cursoCampo, curso);
      tabla.SetString(grupoCampo, letra);
      if (calculadas->valor && horasCaben) tabla.SetFloat(horasCampo, *calculadas->valor);
      tabla.SetString(sesionesCampo, calculadas->textoSesiones);
      tabla.Post();
      InformarProgreso(layout.name, tabla.RecordCount(), total);
    });
  }
  Guardar(layout, tabla);
}

}  // namespace pontexa::exportacion
