// pontexa_prueba: the Qt program with the test seams (seams_de_prueba.h),
// for the tests that drive it whole.

#include "app/qt/programa.h"
#include "seams_de_prueba.h"

int main(int argc, char** argv) {
  pontexa::app::SeamsDelEntorno seams;
  return pontexa::app::EjecutarPrograma(argc, argv, seams.Opciones());
}
