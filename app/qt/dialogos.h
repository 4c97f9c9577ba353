#pragma once

// The modal dialogs the Qt view shows: the file choice and the message
// boxes. Behind an interface so that tests can answer them without a person.

#include <filesystem>
#include <optional>

#include <QRect>
#include <QString>

#include "app/vista.h"

class QWidget;

namespace pontexa::app {

class Dialogos {
 public:
  virtual ~Dialogos() = default;
  // The chosen path (it need not exist), or nothing when cancelled.
  virtual std::optional<std::filesystem::path> PedirArchivo(QWidget* padre, const OpcionesArchivo& opciones) = 0;
  // A message with one button; returns once it is confirmed: its text, its
  // note always shown below it, its details folded until asked for. `sobre`,
  // when not empty, is the part of the screen the box lies over, within the
  // screen (Mirvane's window, while the docked dialog is hidden).
  virtual void Mensaje(QWidget* padre, const QRect& sobre, const app::Mensaje& mensaje) = 0;
  // An error box with one button.
  virtual void Error(QWidget* padre, const QString& texto) = 0;
  // A question with two answers, `accion` and "Cancelar" (also Escape and
  // the close box); true for `accion`.
  virtual bool Preguntar(QWidget* padre, const QString& texto, const QString& accion) = 0;
};

}  // namespace pontexa::app
