#pragma once

// The details the final message carries: what a finished transfer wrote,
// what it lost on the way (its warnings, grouped as `pontexa-cli comprobar`
// shows them) and how to go back to what it replaced. Plain text, made once
// here and drawn by each view as it can (Qt's detailed text, a task
// dialog's expandable information).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "transferencia/informe.h"
#include "transferencia/resultado.h"

namespace pontexa::app {

// One file the copy keeps, and where it goes back to.
struct ArchivoGuardado {
  std::filesystem::path guardado;  // in the copy's folder
  std::filesystem::path destino;   // the file the transfer replaced
};

// The copy a real transfer made of what it replaced.
struct CopiaDeLoSustituido {
  std::filesystem::path carpeta;
  // Its number in `pontexa-cli historial`, when known: `deshacer` takes it.
  std::optional<std::size_t> numero;
  std::vector<ArchivoGuardado> archivos;
  // Files the transfer made where there was none: going back removes them.
  std::vector<std::filesystem::path> nuevos;
};

// The copy a result tells of, or nothing when none was made.
std::optional<CopiaDeLoSustituido> CopiaDe(const transferencia::Resultado& resultado);

// The details of a finished real transfer: the tables and their records
// (export) or the new time-tables section (import), the warnings, and, with
// a copy, where it is kept and the ways back: "Datos anteriores", found
// where `dondeDatosAnteriores` says, `pontexa-cli deshacer`, or by hand.
std::string DetallesDelFinal(const transferencia::Resultado& resultado, const transferencia::Informe& informe,
                             const std::optional<CopiaDeLoSustituido>& copia,
                             const std::string& dondeDatosAnteriores);

}  // namespace pontexa::app
