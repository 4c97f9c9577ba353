// Pontexa.exe: the dialog that moves data between SAGA and Mirvane (Win32 view).
//
//   Pontexa.exe                        interactive
//   Pontexa.exe exportar|importar HWND automated, docked into Mirvane's window
//                                      HWND (hexadecimal, no prefix)

#include <windows.h>
#include <ole2.h>

#include "app/aplicacion.h"
#include "app/arranque.h"
#include "app/ayuda.h"
#include "app/transferencias_nucleo.h"
#include "app/win32/ventana_principal.h"
#include "app/win32/wine.h"
#include "platform/process.h"
#ifdef PONTEXA_SEAMS_DE_PRUEBA
#include "app/seams_de_prueba.h"
#endif

namespace fs = std::filesystem;
using namespace pontexa;

namespace {

app::Acoplamiento::Modo ModoDeAcople() {
#ifdef PONTEXA_SEAMS_DE_PRUEBA
  // PONTEXA_PRUEBA_ACOPLE=hija|sobrepuesta: either way of docking, on any system.
  const std::string pedido = platform::GetEnv("PONTEXA_PRUEBA_ACOPLE").value_or("");
  if (pedido == "hija") return app::Acoplamiento::Modo::Hija;
  if (pedido == "sobrepuesta") return app::Acoplamiento::Modo::Sobrepuesta;
#endif
  return app::BajoWine() ? app::Acoplamiento::Modo::Sobrepuesta : app::Acoplamiento::Modo::Hija;
}

bool ConDialogoDeTareas() {
#ifdef PONTEXA_SEAMS_DE_PRUEBA
  // PONTEXA_PRUEBA_SIN_DIALOGO_DE_TAREAS=1: the details as where the system
  // has no task dialogs.
  if (platform::GetEnv("PONTEXA_PRUEBA_SIN_DIALOGO_DE_TAREAS").value_or("") == "1") return false;
#endif
  return true;
}

}  // namespace

// main, not WinMain, even for a window program: the command line comes the
// same way as the console program's, read again from the system as UTF-16.
int main(int argc, char** argv) {
  // The file dialog hosts the shell's folder views (COM objects, with OLE's
  // drag and drop and clipboard), the help opens through the shell, whose
  // handlers may be COM objects, and the HTML Help viewer embeds a browser
  // control: all want this thread to be an OLE single-threaded apartment.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const fs::path carpetaPrograma = platform::ExecutablePath().parent_path();
  app::AyudaHtml ayuda(carpetaPrograma / app::kArchivoAyuda, app::MediosDelSistema, app::AbrirEnElSistema,
                      app::LugarEnElSistema);
  app::TransferenciasDelNucleo transferencias;
  fs::path archivoEstado = app::ArchivoDeEstadoEn(carpetaPrograma);
  app::VistaDeLaLogica vista;
#ifdef PONTEXA_SEAMS_DE_PRUEBA
  app::SeamsDelEntorno seams;
  archivoEstado = seams.ArchivoDeEstado(archivoEstado);
  vista = seams.Envolver();
#endif
  int resultado = 0;
  {
    app::VentanaPrincipal MForm(GetModuleHandleW(nullptr),
                                app::EntornoWin32{platform::CommandLineArguments(argc, argv), transferencias, ayuda,
                                                  archivoEstado, app::CarpetaInicialDelDialogo(), ModoDeAcople(),
                                                  ConDialogoDeTareas()},
                                vista);
    resultado = MForm.Ejecutar();
  }
  if (ole) OleUninitialize();
  return resultado;
}
