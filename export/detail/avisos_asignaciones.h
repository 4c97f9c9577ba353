#pragma once

// What ExportarAsignaciones tells an observer when an ASIGT record is written
// otherwise than the SAGA file reads: a group, subject or teacher that no
// earlier table has, a teacher who does not count, hours that are no number
// or do not fit. Each case is made here, with its message and the fields
// that locate it in the order they are best read; the step asks only when
// someone listens.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "export/exportador.h"
#include "intercambio/avisos.h"
#include "saga/document.h"

namespace pontexa::exportacion {

// The kinds of these cases, as warnings name them.
inline constexpr std::string_view kGrupoDesconocido = "grupo_desconocido";
inline constexpr std::string_view kGrupoSinAsignaturas = "grupo_sin_asignaturas";
inline constexpr std::string_view kAsignaturaDesconocida = "asignatura_desconocida";
inline constexpr std::string_view kProfesorDescartado = "profesor_descartado";
inline constexpr std::string_view kProfesorDesconocido = "profesor_desconocido";
inline constexpr std::string_view kUltimoProfesorDesconocido = "ultimo_profesor_desconocido";
inline constexpr std::string_view kHorasNoNumericas = "horas_no_numericas";

// The group's lookup in GRUPOST found nothing: its records go without
// CGRUP, TURNO, NIVEL, CURSO and GRUPO. `numero`: its place among the groups.
Aviso GrupoDesconocido(std::string_view idGrupo, std::size_t numero, std::size_t linea);
// The group gives no record at all.
Aviso GrupoSinAsignaturas(std::string_view idGrupo, std::size_t numero, std::size_t linea);

// The assigned subject whose record is being made: the ids as read from the
// file (Windows-1252, trimmed) and the number its ASIGT record will have.
struct AsignadaEnCurso {
  std::string_view idGrupo;
  std::string_view idAsignatura;
  std::size_t registro;
};

// The fields that locate a case of the assigned subject: group, subject,
// record and the line of the element the case is about.
std::vector<Dato> DatosDeAsignada(const AsignadaEnCurso& asignada, std::size_t linea);

// The subject's lookup in ASIGNOMT found nothing: CASIG goes empty.
Aviso AsignaturaDesconocida(const AsignadaEnCurso& asignada, std::size_t linea);

// One assigned teacher of the subject, as its lookup in PROFT left it. Only
// the last one gives CPROF, found or not.
struct ProfesorBuscado {
  std::string_view id;
  // Its line is read only for a case to tell: finding it takes a search,
  // and most teachers have nothing to tell.
  const saga::Element& elemento;
  bool encontrado;
  bool ultimo;     // the last assigned to the subject
  bool otroAntes;  // an earlier teacher of the same subject was found
};

// What the teacher's lookup means for the record: nothing when the teacher
// is the last and was found; otherwise the teacher who does not count, or
// the CPROF left empty. The kind alone first, so that a case only counted
// is never built.
std::optional<std::string_view> TipoDeAvisoDeProfesor(const ProfesorBuscado& profesor);
std::optional<Aviso> AvisoDeProfesor(const AsignadaEnCurso& asignada, const ProfesorBuscado& profesor);

// The subject's hours are no number: HORAS counts 1.
Aviso HorasNoNumericas(const AsignadaEnCurso& asignada, std::size_t linea, std::string_view horas);

// The hours' ceiling does not fit a 32-bit integer: the export cannot go on.
ExportError HorasFueraDeRango(const AsignadaEnCurso& asignada, std::string_view codigoAsignatura,
                              std::string_view horas);

}  // namespace pontexa::exportacion
