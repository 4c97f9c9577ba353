// Stands in for a program the dialog starts (xdg-open, xdg-mime, xchm...),
// linked under that name into a folder that a test puts on PATH. Writes its
// arguments, one a line, to <that folder>/<its name>.llamada, whole or not at
// all (a rename), so the test waits for that file; prints
// <that folder>/<its name>.salida, if there is one, as its answer.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fs::path yo = fs::path(argv[0]);
  const fs::path carpeta = yo.parent_path();
  const std::string nombre = yo.filename().string();
  std::ifstream salida(carpeta / (nombre + ".salida"), std::ios::binary);
  std::cout << std::string(std::istreambuf_iterator<char>(salida), std::istreambuf_iterator<char>());
  const fs::path llamada = carpeta / (nombre + ".llamada");
  const fs::path temporal = carpeta / (nombre + ".llamada.tmp");
  {
    std::ofstream registro(temporal, std::ios::binary);
    for (int i = 1; i < argc; ++i) registro << argv[i] << '\n';
  }
  fs::rename(temporal, llamada);
  return 0;
}
