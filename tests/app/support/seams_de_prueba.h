#pragma once

// The test seams of the dialog, linked only into its tests' builds (the
// programs pontexa_prueba of tests/app/qt and tests/app/win32), never into
// the shipped one. They let a script drive the real program without a person:
//   PONTEXA_PRUEBA_ARCHIVO=path   the file dialog answers this path at once
//                                 (set but empty: the dialog is cancelled)
//   PONTEXA_PRUEBA_SIN_MENSAJES=1 message and error boxes are written to
//                                 standard error ("Mensaje: ..." / "Error: ...")
//                                 and count as confirmed; a message's
//                                 note follows it ("Nota: ..."), then its
//                                 details, each line indented by two
//                                 spaces
//   PONTEXA_MIRVANE_INI=path      the status file, instead of the one beside
//                                 the executable
// Unset, the view's own dialogs are shown.

#include <filesystem>
#include <optional>
#include <string>

#include "app/arranque.h"
#include "app/vista.h"

namespace pontexa::app {

// A view that answers the file dialog and the message boxes as the seams say
// and passes everything else to the real view.
class VistaConSeams : public Vista {
 public:
  VistaConSeams(Vista& real, std::optional<std::string> archivo, bool sinMensajes);
  // Reads the variables.
  static VistaConSeams DesdeElEntorno(Vista& real);

  std::optional<std::filesystem::path> ElegirArchivo(const OpcionesArchivo& opciones) override;
  void MostrarMensaje(const Mensaje& mensaje) override;
  void MostrarError(const std::string& texto) override;
  void CursorDeEspera(bool activo) override { real_.CursorDeEspera(activo); }
  void ActivarTransferencias(bool activas) override { real_.ActivarTransferencias(activas); }
  void Cerrar() override { real_.Cerrar(); }
  bool ExisteVentana(std::uint32_t handle) override { return real_.ExisteVentana(handle); }
  void Acoplar(std::uint32_t handle) override { real_.Acoplar(handle); }
  void AyudaContenido() override { real_.AyudaContenido(); }
  void AyudaTema(int contexto) override { real_.AyudaTema(contexto); }
  bool Visible() const override { return real_.Visible(); }
  void AbrirDatosAnteriores() override { real_.AbrirDatosAnteriores(); }

 private:
  Vista& real_;
  std::optional<std::string> archivo_;
  bool sinMensajes_;
};

// What a test build's entry point gives the program: the status file and the
// view as the variables say. Keeps the seam alive as long as the dialog that
// uses it, so it must outlive the program's run.
class SeamsDelEntorno {
 public:
  SeamsDelEntorno() = default;
  SeamsDelEntorno(const SeamsDelEntorno&) = delete;
  SeamsDelEntorno& operator=(const SeamsDelEntorno&) = delete;

  OpcionesDelPrograma Opciones();

 private:
  std::optional<VistaConSeams> vista_;
};

}  // namespace pontexa::app
