#pragma once

// The main form's behaviour (TMForm's handlers), toolkit-free: the run
// modes, the status values and file, the cursor and error rules. Both views
// (app/qt, app/win32) build one and forward their events to it. What the two
// directions share lives here, for as long as the dialog: the file chosen
// last and the status; each transfer's document lives only as long as it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/vista.h"
#include "transferencia/peticion.h"
#include "transferencia/resultado.h"

namespace pontexa::app {

class Transferencias;

// Help context of the dialog and of every panel and button.
inline constexpr int kContextoAyuda = 1;

// Everything the form takes from outside besides its view.
struct Entorno {
  std::vector<std::string> parametros;  // the command line, without the program
  Transferencias& transferencias;
  std::filesystem::path archivoEstado;   // Mirvane.ini
  std::filesystem::path carpetaInicial;  // where the file dialog opens
  // Where a person finds "Datos anteriores" outside the dialog (after the
  // automated mode, which closes it): the Start menu's entry, the desktop's.
  std::string datosAnterioresFuera = "«Datos anteriores» de Pontexa, en el menú de su escritorio";
};

// The error box's text: a full stop is added unless the text already ends
// in a character at or before "." in character order.
std::string ConPunto(std::string texto);

class Formulario {
 public:
  Formulario(Vista& vista, Entorno entorno);

  // The settings of OpenDialogXML.
  const OpcionesArchivo& OpcionesDelDialogo() const { return opciones_; }

  // The handlers, run as the Windows runtime runs events: an error raised inside
  // one is shown in an error box and ends that handler there.
  // When the dialog has been built, before it is shown.
  void FormCreate();
  // Before the dialog first becomes visible: the automated direction.
  void FormShow();
  // When the dialog closes, by any means.
  void FormClose();
  void Button1Click();
  void BExportarClick();
  void BImportarClick();
  // The bottom band's "Datos anteriores": the kept transfers, to undo one.
  void BDatosAnterioresClick();
  // F1 anywhere in the dialog.
  void TeclaF1();

  // The path of the SAGA file chosen last, in either direction; kept when
  // the file dialog is cancelled.
  const std::filesystem::path& ArchivoElegido() const { return ArchivoXML; }
  // The status: 1 after a finished direction; -1 (export) or 0 (import) for
  // a missing file in the automated mode; 0 otherwise. Written on close in
  // the automated mode.
  std::int32_t Estado() const { return Transformado; }
  // The run mode: 2 when the program got two parameters and the second was
  // read as a window handle (the automated mode), else 0.
  std::int32_t NumParametros() const { return ventanaDeMirvane_ ? 2 : 0; }
  // Started from the Start menu's or the desktop's "Datos anteriores"
  // (kParametroDatosAnteriores): the view opens that window alone, after
  // FormShow, and closes the dialog when it closes.
  bool SoloDatosAnteriores() const;

 private:
  template <typename Manejador>
  void Ejecutar(Manejador&& manejador);
  // A direction's handler: the file asked for, the transfer, its end.
  void Transferir(transferencia::Direccion direccion);
  // "No existe archivo" and, in the automated mode, the direction's status
  // and the close.
  void SinArchivo(transferencia::Direccion direccion);
  // "Proceso finalizado", carrying what the transfer wrote, lost and kept.
  void TerminarTransferencia(const transferencia::Resultado& resultado, const std::string& detalles);
  // Where "Datos anteriores" is for whoever reads the final message.
  std::string DondeEstanLosDatosAnteriores() const;

  Vista& vista_;
  Entorno entorno_;
  OpcionesArchivo opciones_;
  std::filesystem::path ArchivoXML;
  std::int32_t Transformado = 0;
  // Mirvane's window, read from the second parameter.
  std::optional<std::uint32_t> ventanaDeMirvane_;
};

}  // namespace pontexa::app
