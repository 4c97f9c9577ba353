// A small program for the process runner's tests, the same on every system:
//   child_program argumentos A B ...   writes each argument followed by a NUL
//   child_program entorno NAME         writes the variable's value, or "(sin valor)"
//   child_program salir N              writes "out" and "err" on each stream, exits with N
//   child_program esperar-entrada      writes "listo\n", reads its input to the end, exits 0
//   child_program dormir               writes "listo\n", then sleeps for an hour

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/process.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes as they are: no CR before a line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<std::string> args = pontexa::platform::CommandLineArguments(argc, argv);
  if (args.empty()) return 64;
  const std::string& what = args[0];
  if (what == "argumentos") {
    for (std::size_t i = 1; i < args.size(); ++i) std::cout << args[i] << '\0';
    return 0;
  }
  if (what == "entorno" && args.size() == 2) {
    const std::optional<std::string> value = pontexa::platform::GetEnv(args[1].c_str());
    std::cout << (value ? *value : "(sin valor)");
    return 0;
  }
  if (what == "salir" && args.size() == 2) {
    std::cout << "out";
    std::cerr << "err";
    return std::stoi(args[1]);
  }
  if (what == "esperar-entrada" || what == "dormir") {
    std::cout << "listo\n" << std::flush;
    if (what == "dormir") std::this_thread::sleep_for(std::chrono::hours(1));
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  return 64;
}
