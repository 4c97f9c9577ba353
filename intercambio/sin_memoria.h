#pragma once

// What a transfer says when a file it must hold in memory does not fit:
// std::bad_alloc alone names nothing, and the user needs to know which file
// and how large it is.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pontexa::intercambio {

// "No hay memoria suficiente para <para> '<archivo>' (<tamaño>)": `para`
// says what was being done ("leer la tabla SOLUC"); the size is the file's
// now, or left out when it cannot be read.
std::string SinMemoriaPara(std::string_view para, const std::filesystem::path& archivo);

// 812 bytes, 3,5 KB, 10,6 MB, 2,1 GB: one decimal (a comma, as Spanish
// writes it) from the kilobyte on, units of 1024.
std::string TamanoLegible(std::uintmax_t bytes);

}  // namespace pontexa::intercambio
