#include "app/qt/programa.h"

#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "app/aplicacion.h"
#include "app/ayuda.h"
#include "app/qt/MainForm.h"
#include "app/qt/aplicacion_qt.h"
#include "app/qt/dialogos_qt.h"
#include "app/qt/ventanas_nativas.h"
#include "app/transferencias_nucleo.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace pontexa::app {

int EjecutarPrograma(int& argc, char** argv, OpcionesDelPrograma opciones) {
  QApplication aplicacion(argc, argv);
  // Qt has taken its own options out of argv by now.
  const std::vector<std::string> parametros(argv + 1, argv + argc);

  const fs::path carpetaPrograma = platform::ExecutablePath().parent_path();
  AyudaHtml ayuda(carpetaPrograma / kArchivoAyuda, MediosDelSistema, AbrirEnElSistema, LugarEnElSistema);
  PrepararAplicacion();

  // Declared before the form: the foreign parent window outlives it.
  VentanasDelSistema ventanas;
  DialogosQt dialogos;
  TransferenciasDelNucleo transferencias;
  fs::path archivoEstado =
      opciones.archivoEstado.empty() ? ArchivoDeEstadoEn(carpetaPrograma) : std::move(opciones.archivoEstado);

  TMForm MForm(EntornoQt{parametros, dialogos, transferencias, ayuda, ventanas, std::move(archivoEstado),
                         CarpetaInicialDelDialogo()},
               std::move(opciones.vista));
  // Docked into a foreign window the dialog is no top-level window, so Qt
  // would not quit when it closes.
  QObject::connect(&MForm, &TMForm::Cerrada, &aplicacion, &QCoreApplication::quit, Qt::QueuedConnection);
  MForm.Mostrar();
  if (MForm.Cerrado()) return 0;
  return QApplication::exec();
}

}  // namespace pontexa::app
