// Times one import of a SAGA file (run it under /usr/bin/time -v for the
// peak memory):
//
//   pontexa_bench_import ARCHIVO.xml CARPETA
//
// Prints the seconds the import took, loading and saving included.

#include <chrono>
#include <iostream>

#include "platform/error.h"
#include "transferencia/transferencia.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "uso: " << argv[0] << " ARCHIVO.xml CARPETA\n";
    return 2;
  }
  try {
    const auto inicio = std::chrono::steady_clock::now();
    namespace t = pontexa::transferencia;
    const t::Resultado resultado = t::Transferir(
        {.direccion = t::Direccion::Importar, .archivo = argv[1], .carpeta = argv[2], .ajustes = {','}});
    const auto& resumen = resultado.seccion;
    const std::chrono::duration<double> duracion = std::chrono::steady_clock::now() - inicio;
    std::cout << duracion.count() << " s, " << resumen.entradas << " sesiones\n";
  } catch (const pontexa::Error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
