#pragma once

// The text of a message box broken into lines by the program itself. Left
// to them, both toolkits break a long line wherever Unicode's rules allow,
// which includes inside a path ("'C:" / "\QORDA'"); here lines break at
// blanks only, and never at one inside a quoted name ('C:\Archivos de
// programa\Mirvane'), and each view makes its box as wide as the widest
// line, so that it breaks nothing more.

#include <cstddef>
#include <string>
#include <string_view>

namespace pontexa::app {

// Characters a box's line holds before it breaks, about the width of a
// message box on a small screen.
constexpr std::size_t kColumnasDeCaja = 70;

// `texto` (UTF-8) with its own line ends kept and a line end put for the
// blank before each word that would take a line past `columnas` characters.
// A quoted name is one word with its blanks, and a word longer than a line
// has a line of its own, whole.
std::string PartirEnLineas(std::string_view texto, std::size_t columnas = kColumnasDeCaja);

}  // namespace pontexa::app
