/*
 * Builds the warnings and the one error of the ASIGT step. Each warning pairs a Spanish message
 * with data fields, and the error's message names the same subject and group. The data fields give
 * ids converted from ANSI to UTF-8 plus record and line numbers. TipoDeAvisoDeProfesor picks a
 * teacher's warning kind from whether the teacher was found, is the last one and whether an
 * earlier one was found. AvisoDeProfesor calls it again to build the matching warning. A discarded
 * teacher's message is left empty and composed later from the data by MensajeProfesorDescartado.
 */
#include "export/detail/avisos_asignaciones.h"

#include <string>
#include <utility>

#include "export/detail/lectura.h"
#include "text/cp1252.h"

namespace pontexa::exportacion {
namespace {

// Both group warnings share these fields: the group id, the group's position among the group
// elements and its line.
std::vector<Dato> DatosDeGrupo(std::string_view idGrupo, std::size_t numero, std::size_t linea) {
  return Datos(DatoTexto("idsaga", text::AnsiToUtf8(idGrupo)), DatoNumero("numero", numero),
               DatoNumero("linea", linea));
}

// Common where subjects are taught by two: made only when shown.
std::string MensajeProfesorDescartado(const Aviso& aviso) {
  // Reads the warning's own data fields, so the keys used here must match those set by
  // DatosDeAsignada and AvisoDeProfesor, and the quoted values are their UTF-8 forms.
  const auto citar = [&](std::string_view clave) { return "'" + std::string(aviso.Valor(clave)) + "'"; };
  return "El profesor " + citar("profesor") + " de la asignatura " + citar("asignatura") + " del grupo " +
         citar("grupo") + " (línea " + std::string(aviso.Valor("linea")) +
         ") está en PROFT pero no cuenta: el registro " + std::string(aviso.Valor("registro")) +
         " de ASIGT lleva solo el último profesor asignado";
}

}  // namespace

Aviso GrupoDesconocido(std::string_view idGrupo, std::size_t numero, std::size_t linea) {
  return {kGrupoDesconocido,
          "El grupo " + Citar(idGrupo) + " (group número " + Numero(numero) + ", línea " + Numero(linea) +
              ") no se encuentra en GRUPOST: sus asignaciones llevan vacíos CGRUP, TURNO, NIVEL, CURSO y GRUPO",
          DatosDeGrupo(idGrupo, numero, linea)};
}

Aviso GrupoSinAsignaturas(std::string_view idGrupo, std::size_t numero, std::size_t linea) {
  return {kGrupoSinAsignaturas,
          "El grupo " + Citar(idGrupo) + " (línea " + Numero(linea) +
              ") no tiene asignaturas asignadas: no da ningún registro en ASIGT",
          DatosDeGrupo(idGrupo, numero, linea)};
}

std::vector<Dato> DatosDeAsignada(const AsignadaEnCurso& asignada, std::size_t linea) {
  std::vector<Dato> datos;
  datos.reserve(6);  // room for what the callers add
  datos.push_back(DatoTexto("grupo", text::AnsiToUtf8(asignada.idGrupo)));
  datos.push_back(DatoTexto("asignatura", text::AnsiToUtf8(asignada.idAsignatura)));
  datos.push_back(DatoNumero("registro", asignada.registro));
  datos.push_back(DatoNumero("linea", linea));
  return datos;
}

Aviso AsignaturaDesconocida(const AsignadaEnCurso& asignada, std::size_t linea) {
  return {kAsignaturaDesconocida,
          "La asignatura " + Citar(asignada.idAsignatura) + " asignada al grupo " + Citar(asignada.idGrupo) +
              " (línea " + Numero(linea) + ") no está en ASIGNOMT: el registro " + Numero(asignada.registro) +
              " de ASIGT lleva CASIG vacío",
          DatosDeAsignada(asignada, linea)};
}

// Found and last gives no warning, because that teacher supplies CPROF. Found but not last is
// discarded. Not found and last, after an earlier teacher was found, gets its own kind; every
// other miss is ProfesorDesconocido. Example: teachers A (found) then B (missing, last) give A
// kProfesorDescartado and B kUltimoProfesorDesconocido.
std::optional<std::string_view> TipoDeAvisoDeProfesor(const ProfesorBuscado& profesor) {
  if (profesor.encontrado) {
    if (profesor.ultimo) return std::nullopt;
    return kProfesorDescartado;
  }
  return profesor.ultimo && profesor.otroAntes ? kUltimoProfesorDesconocido : kProfesorDesconocido;
}

std::optional<Aviso> AvisoDeProfesor(const AsignadaEnCurso& asignada, const ProfesorBuscado& profesor) {
  const std::optional<std::string_view> tipo = TipoDeAvisoDeProfesor(profesor);
  if (!tipo) return std::nullopt;
  const std::size_t linea = profesor.elemento.Line();
  std::vector<Dato> datos = DatosDeAsignada(asignada, linea);
  // Put first, so the teacher leads the data fields ahead of group, subject, record and line.
  datos.insert(datos.begin(), DatoTexto("profesor", text::AnsiToUtf8(profesor.id)));
  // No message is built here: the function pointer composes it from the data only when it is
  // wanted.
  if (profesor.encontrado) return Aviso{*tipo, {}, std::move(datos), &MensajeProfesorDescartado};

  std::string mensaje = "El profesor " + Citar(profesor.id) + " de la asignatura " + Citar(asignada.idAsignatura) +
                        " del grupo " + Citar(asignada.idGrupo) + " (línea " + Numero(linea) +
                        ") no está en PROFT";
  // A missing teacher that is not last changes nothing in the record. A missing last teacher
  // leaves CPROF empty, and the text says whether an earlier teacher would have filled it.
  if (!profesor.ultimo) {
    mensaje += "; no es el último asignado, así que no cuenta";
  } else if (profesor.otroAntes) {
    mensaje += ": es el último asignado y deja CPROF vacío en el registro " + Numero(asignada.registro) +
               " de ASIGT aunque otro anterior sí estaba";
  } else {
    mensaje += ": el registro " + Numero(asignada.registro) + " de ASIGT lleva CPROF vacío";
  }
  return Aviso{*tipo, std::move(mensaje), std::move(datos)};
}

// The record counts such hours as 1, the value CalcularHoras reads for text that is no number.
Aviso HorasNoNumericas(const AsignadaEnCurso& asignada, std::size_t linea, std::string_view horas) {
  std::vector<Dato> datos = DatosDeAsignada(asignada, linea);
  datos.push_back(DatoTexto("horas", text::AnsiToUtf8(horas)));
  return {kHorasNoNumericas,
          "Las horas " + Citar(horas) + " de la asignatura " + Citar(asignada.idAsignatura) + " del grupo " +
              Citar(asignada.idGrupo) + " no son un número: el registro " + Numero(asignada.registro) +
              " de ASIGT cuenta 1",
          std::move(datos)};
}

// Returned rather than thrown: the ASIGT step passes it to Fallar with the error kind and the
// assigned subject's data.
ExportError HorasFueraDeRango(const AsignadaEnCurso& asignada, std::string_view codigoAsignatura,
                              std::string_view horas) {
  return ExportError("Las horas " + Citar(horas) + " de la asignatura " + Citar(asignada.idAsignatura) +
                     " (código " + Citar(codigoAsignatura) + "), asignada al grupo " + Citar(asignada.idGrupo) +
                     ", no caben en un entero de 32 bits");
}

}  // namespace pontexa::exportacion
