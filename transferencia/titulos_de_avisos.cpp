/*
 * Maps each warning or error kind to the Spanish heading shown over its group, with a fallback for
 * kinds the table lacks. The table is a fixed array searched front to back by exact,
 * case-sensitive match, so a repeated kind would only ever get its first heading. TituloDelTipo
 * always returns some text, while TieneTitulo lets a caller tell a listed kind from one that would
 * fall back.
 */
#include "transferencia/titulos_de_avisos.h"

#include <algorithm>
#include <utility>

namespace pontexa::transferencia {
namespace {

// One line a kind: what happened, then, where it helps, what it means for
// the tables or the SAGA file. The messages under each heading say which
// records and lines.
constexpr std::pair<std::string_view, std::string_view> kTitulos[] = {
    // The export's warnings.
    {"codigo_cambiado", "Códigos cambiados para que no se repitan"},
    {"asignatura_desconocida", "Asignaturas de un grupo que no están entre las asignaturas del archivo"},
    {"profesor_desconocido", "Profesores de una asignatura que no están entre los profesores del archivo"},
    {"ultimo_profesor_desconocido", "Asignaturas que se quedan sin profesor: el último asignado no está en el archivo"},
    {"profesor_descartado", "Profesores que no cuentan: Mirvane recibe solo el último de cada asignatura"},
    {"grupo_desconocido", "Grupos con asignaturas que no están entre los grupos del archivo"},
    {"id_repetido", "Identificadores de SAGA repetidos"},
    {"id_demasiado_largo", "Identificadores de SAGA demasiado largos para Mirvane"},
    {"id_no_representable", "Identificadores de SAGA con letras que Mirvane no guarda"},
    {"horas_no_numericas", "Horas semanales que no son un número (se cuenta 1)"},
    {"grupo_sin_asignaturas", "Grupos sin asignaturas"},
    // The import's warnings.
    {"codigo_desconocido", "Códigos del horario de Mirvane que no están en sus tablas"},
    {"intervalo_no_definido", "Sesiones en horas que Mirvane no tiene definidas"},
    {"dia_u_hora_fuera_de_rango", "Días u horas de Mirvane que no son válidos"},
    {"dias_vacios", "Mirvane no tiene ningún día definido"},
    {"id_no_en_archivo", "Grupos, profesores o asignaturas que no están en el archivo de SAGA"},
    {"reemplazo_pendiente", "Una sustitución de tablas quedó a medias"},
    // What stops a transfer (the dry run lists them too).
    {"falta_id", "Elementos sin identificador de SAGA"},
    {"horas_fuera_de_rango", "Horas semanales demasiado grandes"},
    {"sin_dias", "Horario sin días"},
    {"asignatura_sin_actividad", "Asignaturas del horario de Mirvane que no están en sus tablas"},
    {"archivo_inexistente", "El archivo de SAGA no existe"},
    {"carpeta_inexistente", "La carpeta de intercambio no existe"},
    {"carpeta_no_es_carpeta", "La carpeta de intercambio no es una carpeta"},
    {"raiz_no_document", "No es un archivo de intercambio de SAGA"},
    {"tablas_de_otro_centro", "Tablas de otro centro"},
    {"carpeta_no_escribible", "No se puede escribir en la carpeta"},
    {"tabla_no_sustituible", "Tablas que no se pueden sustituir"},
    {"archivo_no_sustituible", "El archivo de SAGA no se puede sustituir"},
    {"reemplazo_rechazado", "Una sustitución de tablas a medias que no se puede terminar"},
    {"bloqueo_imposible", "No se puede reservar la carpeta o el archivo"},
    {"transferencia_en_curso", "Otra transferencia de Pontexa está en marcha"},
    {"copia_imposible", "No se puede guardar la copia de lo que se sustituye"},
    {"error", "Otros errores"},
};

// Returns a pointer into the static table, valid for the program's lifetime, or nullptr when no
// entry's kind equals tipo exactly.
const std::string_view* Buscar(std::string_view tipo) {
  const auto* it = std::find_if(std::begin(kTitulos), std::end(kTitulos),
                                [&](const auto& par) { return par.first == tipo; });
  return it == std::end(kTitulos) ? nullptr : &it->second;
}

}  // namespace

// Uses the same lookup as TituloDelTipo, so both agree on which kinds are listed.
bool TieneTitulo(std::string_view tipo) { return Buscar(tipo) != nullptr; }

std::string TituloDelTipo(std::string_view tipo) {
  // A listed kind copies its heading out of the table.
  if (const std::string_view* titulo = Buscar(tipo)) return std::string(*titulo);
  // Fallback: underscores become spaces and a leading ASCII lowercase letter is raised, so
  // "foo_bar" gives "Foo bar".
  std::string palabras(tipo);
  std::replace(palabras.begin(), palabras.end(), '_', ' ');
  // Only a to z is raised: a digit or the first byte of a multibyte UTF-8 letter stays as it is,
  // and an empty kind returns an empty string.
  if (!palabras.empty() && palabras[0] >= 'a' && palabras[0] <= 'z') palabras[0] = static_cast<char>(palabras[0] - 'a' + 'A');
  return palabras;
}

}  // namespace pontexa::transferencia
