#pragma once

// The kept transfers as a person or a script reads them (`pontexa-cli
// historial`), and what an undo did (`pontexa-cli deshacer`).

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <vector>

#include "transferencia/copias.h"
#include "transferencia/deshacer.h"
#include "transferencia/informe.h"

namespace pontexa::transferencia {

// Every entry, newest first, numbered from 1: date and time, direction,
// result, warnings, SAGA file and exchange folder; a damaged entry says why.
void EscribirHistorial(const std::filesystem::path& almacen, const std::vector<Entrada>& entradas, Formato formato,
                       std::ostream& salida);

// One entry with what it replaced (paths, sizes, SHA-256) and its warnings.
void EscribirTransferencia(std::size_t numero, const Entrada& entrada, Formato formato, std::ostream& salida);

// What an undo put back and removed, and where it kept what it replaced.
void EscribirDeshecho(const ResultadoDeshacer& resultado, std::ostream& salida);

}  // namespace pontexa::transferencia
