#include "app/win32/programa.h"

#include <windows.h>
#include <ole2.h>

#include <utility>

#include "app/aplicacion.h"
#include "app/ayuda.h"
#include "app/transferencias_nucleo.h"
#include "app/win32/ventana_principal.h"
#include "app/win32/wine.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace pontexa::app {

int EjecutarPrograma(int argc, char** argv, OpcionesWin32 opciones) {
  // The file dialog hosts the shell's folder views (COM objects, with OLE's
  // drag and drop and clipboard), the help opens through the shell, whose
  // handlers may be COM objects, and the HTML Help viewer embeds a browser
  // control: all want this thread to be an OLE single-threaded apartment.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const fs::path carpetaPrograma = platform::ExecutablePath().parent_path();
  AyudaHtml ayuda(carpetaPrograma / kArchivoAyuda, MediosDelSistema, AbrirEnElSistema, LugarEnElSistema);
  TransferenciasDelNucleo transferencias;
  OpcionesDelPrograma& programa = opciones.programa;
  fs::path archivoEstado =
      programa.archivoEstado.empty() ? ArchivoDeEstadoEn(carpetaPrograma) : std::move(programa.archivoEstado);
  const Acoplamiento::Modo acople =
      opciones.acople.value_or(BajoWine() ? Acoplamiento::Modo::Sobrepuesta : Acoplamiento::Modo::Hija);
  int resultado = 0;
  {
    VentanaPrincipal MForm(GetModuleHandleW(nullptr),
                           EntornoWin32{platform::CommandLineArguments(argc, argv), transferencias, ayuda,
                                        std::move(archivoEstado), CarpetaInicialDelDialogo(), acople},
                           std::move(programa.vista));
    resultado = MForm.Ejecutar();
  }
  if (ole) OleUninitialize();
  return resultado;
}

}  // namespace pontexa::app
