#pragma once

// The dialogs a person answers: Qt's file dialog and message boxes.

#include <memory>

#include <QFileDialog>
#include <QFont>
#include <QMessageBox>

#include "app/qt/dialogos.h"

namespace pontexa::app {

// A file dialog set up from the options: open mode, any file name accepted;
// Qt's own dialog shows its list all in Spanish, with whole columns.
std::unique_ptr<QFileDialog> CrearDialogoArchivo(QWidget* padre, const OpcionesArchivo& opciones);

// A message box titled with the application's title, one button, wide
// enough for a window manager to show that title whole. What a box says
// beyond its text (details) is added to the box this returns.
std::unique_ptr<QMessageBox> CrearCaja(QWidget* padre, QMessageBox::Icon icono, const QString& texto);

// A message box with details: their button ("Mostrar detalles...") beside
// the one button, the text folded below, in a fixed-width font so the
// report's indented lists line up.
std::unique_ptr<QMessageBox> CrearCajaConDetalles(QWidget* padre, const QString& texto, const QString& detalles);

// The details' font: the desktop's fixed font when it really is of fixed
// pitch, else one that is, whatever fonts the desktop has.
QFont FuenteFija(const QFont& delEscritorio);

// The line a box shows below its text, always in view (the final message's
// word on the copy it kept), in the lines the program breaks it into.
void AnadirNota(QMessageBox& caja, const QString& nota);

// Keeps a box over `sobre` (screen coordinates), centred, and within the
// screen, also as it grows when its details open.
void ColocarSobre(QMessageBox& caja, const QRect& sobre);

// The question of "Deshacer": the action and "Cancelar", lines broken at
// blanks as in every box.
std::unique_ptr<QMessageBox> CrearPregunta(QWidget* padre, const QString& texto, const QString& accion);

class DialogosQt : public Dialogos {
 public:
  std::optional<std::filesystem::path> PedirArchivo(QWidget* padre, const OpcionesArchivo& opciones) override;
  void Mensaje(QWidget* padre, const QRect& sobre, const app::Mensaje& mensaje) override;
  void Error(QWidget* padre, const QString& texto) override;
  bool Preguntar(QWidget* padre, const QString& texto, const QString& accion) override;
};

}  // namespace pontexa::app
