#pragma once

// A library the tests preload into pontexa-cli (LD_PRELOAD) to stage what a
// file system does, or to act at one step of the table switch, with no root
// and nothing of it in the program. What the environment asks of it:
//
//   PONTEXA_PRUEBA_SIN_COPIA_RAPIDA=1  the kernel copies nothing between two
//                                 files (copy_file_range fails, ENOSYS): copies
//                                 go through the program's own buffer
//   PONTEXA_PRUEBA_PAUSA=NAME     at the first rename onto a file NAME ...
//     PONTEXA_PRUEBA_SENAL=N      ... the process sends itself signal N and
//                                 goes on; without it, it writes kPausa on
//                                 standard output and waits for its standard
//                                 input to end
//   PONTEXA_PRUEBA_FALLA=NAME     a rename onto a file NAME fails (EIO)

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pontexa::test_support {

inline constexpr std::string_view kPausa = "[pausa en el cambio]";

// The environment that preloads the library, with `asked` on top.
std::vector<std::pair<std::string, std::optional<std::string>>> ConLaBibliotecaInterpuesta(
    std::vector<std::pair<std::string, std::optional<std::string>>> asked);

}  // namespace pontexa::test_support
