#pragma once

// The kept transfers told in a school's words, for the window "Datos
// anteriores": the lines of its list, what the selected one replaced, and
// what "Deshacer" asks, refuses and says at its end. Plain text, made here
// once and drawn by each view.

#include <filesystem>
#include <string>
#include <vector>

#include "transferencia/copias.h"
#include "transferencia/deshacer.h"

namespace pontexa::app {

// "a, b y c", as a sentence lists names.
std::string EnumerarNombres(const std::vector<std::string>& nombres);
// The files' names (without their folders), as a sentence lists them.
std::string NombresDe(const std::vector<std::filesystem::path>& archivos);
// More than one file, all in one folder.
bool EnUnaCarpeta(const std::vector<std::filesystem::path>& archivos);

// "2026-12-13T13:45:12Z" (UTC, as the store keeps it) on the user's clock:
// "13/12/2026 14:45:12"; any other text as it is.
std::string FechaLocal(const std::string& fechaUtc);

// One line of the list, column by column (kColumnasDeCopias).
struct FilaDeCopia {
  std::string fecha;          // local date and time
  std::string transferencia;  // "Exportación a Mirvane", "Importación a SAGA", "Vuelta atrás", "Copia dañada"
  std::string resultado;      // "Terminada", "Sin terminar"; empty for a damaged entry
  std::string avisos;         // their count, changed codes included
  std::string archivo;        // the SAGA file
  std::string carpeta;        // the exchange folder
  // Whether "Deshacer" is offered: never for a damaged entry.
  bool deshacible = false;
};

inline constexpr const char* kColumnasDeCopias[] = {"Fecha y hora", "Transferencia", "Resultado",
                                                    "Avisos",       "Archivo de SAGA", "Carpeta de intercambio"};

FilaDeCopia FilaDe(const transferencia::Entrada& entrada);

// What the window says above its list: what is kept, for how long, and where.
std::string ExplicacionDelAlmacen(const std::filesystem::path& almacen);

// What an empty store shows below its list.
std::string SinCopias();

// The selected entry: what it was, each file it replaced with its place and
// where the old one is kept, and its warnings as the final message shows
// them. `todas` names the transfer an undo undid.
std::string DetalleDe(const transferencia::Entrada& entrada, const std::vector<transferencia::Entrada>& todas);

// "Deshacer" asks first: what goes back, where, and that what is there now
// is kept in its turn.
std::string PreguntaDeDeshacer(const transferencia::PlanDeDeshacer& plan);

// Files changed since that transfer: which ones, what that means for the
// school, and what "Deshacer de todos modos" would cost.
std::string RechazoPorCambios(const transferencia::PlanDeDeshacer& plan,
                              const std::vector<std::filesystem::path>& cambiados);

// The clear end of an undo.
std::string FinDeDeshacer(const transferencia::PlanDeDeshacer& plan, const transferencia::ResultadoDeshacer& hecho);

// The answers of the two questions.
inline constexpr const char* kDeshacer = "Deshacer";
inline constexpr const char* kDeshacerDeTodosModos = "Deshacer de todos modos";

}  // namespace pontexa::app
