// Pontexa.exe of the tests: the Win32 program with the test seams
// (seams_de_prueba.h) and two more of this view:
//   PONTEXA_PRUEBA_ACOPLE=hija|sobrepuesta  either way of docking, on any
//                                           system

#include <optional>
#include <string>

#include "app/win32/programa.h"
#include "platform/process.h"
#include "seams_de_prueba.h"

using namespace pontexa;

namespace {

std::optional<app::Acoplamiento::Modo> AcopleDelEntorno() {
  const std::string pedido = platform::GetEnv("PONTEXA_PRUEBA_ACOPLE").value_or("");
  if (pedido == "hija") return app::Acoplamiento::Modo::Hija;
  if (pedido == "sobrepuesta") return app::Acoplamiento::Modo::Sobrepuesta;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  app::SeamsDelEntorno seams;
  return app::EjecutarPrograma(argc, argv, {seams.Opciones(), AcopleDelEntorno()});
}
