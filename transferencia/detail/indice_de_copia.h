#pragma once

// The index of a kept transfer (indice.txt): a first line that names the
// format, then one field a line, name and values as records of
// tables/record_codec.h, so that a technician reads it as it stands and a
// script splits it:
//
//   PONTEXA-COPIA 2
//   fecha         2026-12-13T13:45:12Z
//   direccion     exportar
//   archivo       /home/ana/saga.xml
//   carpeta       /home/ana/.wine/drive_c/QORDA
//   resultado     correcto | sin terminar
//   avisos        8
//   sustitucion   (the switch or save it followed: its token)
//   deshace       (a "deshacer": the entry it undid)
//   sustituido    TABLA  RUTA  COPIA  EXISTIA  TAMAÑO  SHA256  QUEDA  TAMAÑO  SHA256
//
// one `sustituido` line per file: the table's name ("-" for the SAGA file),
// its path, its kept copy inside the entry ("-" when it did not exist), then
// before and after the transfer whether it existed (1/0), its size and its
// SHA-256 ("-" when it did not exist). Version 1 (written before the index
// named its switch) is read too.

#include <string>
#include <string_view>

#include "transferencia/copias.h"

namespace pontexa::transferencia {

inline constexpr std::string_view kPrimeraLineaDelIndice = "PONTEXA-COPIA 2";

std::string EscribirIndice(const Registro& registro);

// Throws pontexa::Error saying, in Spanish, what is wrong (without naming
// the file: the caller does).
Registro LeerIndice(std::string_view texto);

}  // namespace pontexa::transferencia
