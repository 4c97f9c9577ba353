#pragma once

// The window "Datos anteriores" drawn with Qt: the kept transfers in a list
// with their columns, the selected one's text below, "Deshacer" and
// "Cerrar". Its behaviour is app/datos_anteriores.h; the questions and boxes
// go through the dialogs the form uses (app/qt/dialogos.h).

#include <QDialog>

#include "app/datos_anteriores.h"
#include "app/vista_datos_anteriores.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace pontexa::app {

class Dialogos;

class VentanaDatosAnteriores : public QDialog, public VistaDatosAnteriores {
  Q_OBJECT

 public:
  // Modal to `padre` and over it (none: on its own, centred on the screen);
  // the list read at once.
  VentanaDatosAnteriores(QWidget* padre, Dialogos& dialogos, EntornoDeCopias entorno = {});
  ~VentanaDatosAnteriores() override;

  QLabel* Explicacion = nullptr;
  QTreeWidget* Lista = nullptr;
  QPlainTextEdit* Detalle = nullptr;
  QPushButton* BDeshacer = nullptr;
  QPushButton* BCerrar = nullptr;

  // VistaDatosAnteriores.
  void MostrarLista(const std::string& explicacion, const std::vector<FilaDeCopia>& filas,
                    std::optional<std::size_t> seleccionada) override;
  void MostrarDetalle(const std::string& texto) override;
  void ActivarDeshacer(bool activo) override;
  bool Preguntar(const std::string& texto, const std::string& accion) override;
  void MostrarMensaje(const std::string& texto) override;
  void MostrarError(const std::string& texto) override;
  void CursorDeEspera(bool activo) override;

 private:
  Dialogos& dialogos_;
  DatosAnteriores logica_;
};

}  // namespace pontexa::app
