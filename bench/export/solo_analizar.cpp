// solo-analizar ARCHIVO.xml: the yardstick of the export's benchmark. Reads
// the file into one buffer and parses it in place with pugixml's default
// options, as the cheapest possible reading of the same bytes; nothing else.
// Exits 0 when the file parsed.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Uso: solo-analizar ARCHIVO.xml\n";
    return 2;
  }
  std::ifstream entrada(argv[1], std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(entrada ? static_cast<std::streamoff>(entrada.tellg()) : 0), '\0');
  entrada.seekg(0);
  if (!entrada || !entrada.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::cerr << "solo-analizar: no se puede leer " << argv[1] << "\n";
    return 1;
  }
  pugi::xml_document documento;
  const pugi::xml_parse_result resultado = documento.load_buffer_inplace(bytes.data(), bytes.size());
  if (!resultado) {
    std::cerr << "solo-analizar: " << resultado.description() << " en el byte " << resultado.offset << "\n";
    return 1;
  }
  return 0;
}
