#pragma once

// pontexa-cli without its process: reads the command line, calls the
// transfer service and writes its result, so that it runs in a test as it
// runs for a user.

#include <ostream>
#include <string>
#include <vector>

namespace pontexa::cli {

inline constexpr int kSalidaCorrecta = 0;
inline constexpr int kSalidaFallo = 1;  // the transfer failed, or a dry run found it would
inline constexpr int kSalidaUso = 2;    // wrong use

// The arguments without the program's name, as UTF-8; what the program
// prints goes to `salida` (stdout) and `errores` (stderr). Returns the exit
// status. Checking that the output really was written is the caller's.
int EjecutarPontexaCli(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores);

// The usage text --help prints.
extern const char* const kUso;

}  // namespace pontexa::cli
