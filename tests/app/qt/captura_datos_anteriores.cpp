// pontexa_captura --datos-anteriores SAGA.xml QORDA FOTOS [--rechazo] [--acoplado ID]
//
// The way back through the Qt dialog, as a person takes it, on a real X
// server: the export of SAGA.xml into QORDA through the dialog (Qt's own
// boxes; the file dialog answered with SAGA.xml), its final message; then
// (with --rechazo, Mirvane saving DIASHORAST in place first) a dialog, by
// hand or docked into the X window ID, whose "Datos anteriores" opens the
// window; "Deshacer", its question (with --rechazo: the refusal, cancelled,
// then "Deshacer de todos modos"), its end, and the list afterwards. Writes
// what each box and the window say, a line each ("Paso: ...", "Texto: ...",
// "Nota: ...", "Botón: ...", "Fila: ...", "Pregunta: ...", "Fin: ...",
// "Ventana: x,y,w,h", "Diálogo: x,y,w,h", "Sin cambios tras cancelar: sí|no"),
// leaves a picture of each step in FOTOS, and ends with 0 once every step
// was taken (1 otherwise, within two minutes).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/ayuda.h"
#include "app/qt/MainForm.h"
#include "app/qt/datos_anteriores_qt.h"
#include "app/qt/dialogos_qt.h"
#include "app/qt/ventanas_nativas.h"
#include "app/transferencias_nucleo.h"
#include "captura_datos_anteriores.h"
#include "guion.h"

namespace fs = std::filesystem;
using namespace pontexa::app;

namespace {

void Linea(const char* que, const QString& texto) {
  std::printf("%s: %s\n", que, texto.toUtf8().constData());
  std::fflush(stdout);
}

void Rectangulo(const char* que, const QWidget& ventana) {
  const QRect r = ventana.frameGeometry();
  std::printf("%s: %d,%d,%d,%d\n", que, r.x(), r.y(), r.width(), r.height());
  std::fflush(stdout);
}


std::map<fs::path, std::string> Tablas(const fs::path& qorda) {
  std::map<fs::path, std::string> tablas;
  for (const auto& tabla : fs::directory_iterator(qorda)) {
    std::ifstream archivo(tabla.path(), std::ios::binary);
    tablas[tabla.path().filename()] = std::string(std::istreambuf_iterator<char>(archivo), {});
  }
  return tablas;
}

// The steps, each taken once what it waits for is on the screen: a probe
// runs every tenth of a second, inside the boxes' own loops too.
class Guion {
 public:
  using Paso = std::function<bool()>;  // true once taken
  void Anadir(const char* nombre, Paso paso) { pasos_.push_back({nombre, std::move(paso)}); }
  bool Ejecutar() {
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
      if (actual_ >= pasos_.size()) {
        QApplication::quit();
        return;
      }
      if (ocupado_) return;
      ocupado_ = true;
      const std::size_t este = actual_;
      if (pasos_[este].second()) {
        Linea("Paso", QString::fromUtf8(pasos_[este].first));
        ++actual_;
      }
      ocupado_ = false;
    });
    sondeo.start(100);
    QTimer::singleShot(std::chrono::minutes(2), [] { QApplication::quit(); });
    QApplication::exec();
    return actual_ >= pasos_.size();
  }

 private:
  std::vector<std::pair<const char*, Paso>> pasos_;
  std::size_t actual_ = 0;
  bool ocupado_ = false;
};

// The active modal box, once it shows, when its text starts with `inicio`.
QMessageBox* Caja(const QString& inicio) {
  auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (caja == nullptr || !caja->isVisible() || !caja->text().startsWith(inicio)) return nullptr;
  return caja;
}

VentanaDatosAnteriores* Ventana() {
  auto* ventana = qobject_cast<VentanaDatosAnteriores*>(QApplication::activeModalWidget());
  return ventana != nullptr && ventana->isVisible() ? ventana : nullptr;
}

// Presses a button once the probe has returned: its click may open a box
// with a loop of its own.
void Pulsar(QAbstractButton* boton) {
  QMetaObject::invokeMethod(boton, [boton] { boton->click(); }, Qt::QueuedConnection);
}

QAbstractButton* BotonDe(QMessageBox& caja, QMessageBox::ButtonRole papel) {
  for (QAbstractButton* boton : caja.buttons()) {
    if (caja.buttonRole(boton) == papel) return boton;
  }
  return nullptr;
}

void Botones(QMessageBox& caja) {
  for (QAbstractButton* boton : caja.buttons()) Linea("Botón", boton->text());
}

void Foto(QWidget& ventana, const fs::path& fotos, const char* nombre) {
  ventana.grab().save(QString::fromStdString((fotos / nombre).string()), "PNG");
}

}  // namespace

int DatosAnterioresGuionado(const std::vector<std::string>& argumentos) {
  if (argumentos.size() < 3) return 2;
  const fs::path saga = argumentos[0], qorda = argumentos[1], fotos = argumentos[2];
  bool rechazo = false;
  std::string acoplado;
  for (std::size_t i = 3; i < argumentos.size(); ++i) {
    if (argumentos[i] == "--rechazo") rechazo = true;
    if (argumentos[i] == "--acoplado" && i + 1 < argumentos.size()) acoplado = argumentos[++i];
  }
  fs::create_directories(fotos);
  prueba::DialogosConArchivo dialogos(saga);
  TransferenciasDelNucleo transferencias(qorda, {});
  pontexa::app::prueba::AyudaGuionada ayuda;
  VentanasDelSistema ventanas;
  const fs::path estado = fotos / "Mirvane.ini";
  std::unique_ptr<TMForm> form =
      std::make_unique<TMForm>(EntornoQt{{}, dialogos, transferencias, ayuda, ventanas, estado, qorda.parent_path()});
  form->Mostrar();

  Guion guion;
  guion.Anadir("exportar", [&] {
    Pulsar(form->BExportar);
    return true;
  });
  guion.Anadir("mensaje final", [&] {
    QMessageBox* caja = Caja(QStringLiteral("Proceso finalizado"));
    if (caja == nullptr) return false;
    Linea("Texto", caja->text());
    Linea("Nota", caja->informativeText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Botones(*caja);
    Foto(*caja, fotos, "1-final.png");
    caja->accept();
    return true;
  });
  std::map<fs::path, std::string> guardadas;
  guion.Anadir("el diálogo de nuevo", [&] {
    if (QApplication::activeModalWidget() != nullptr) return false;
    if (rechazo) {
      // Mirvane saves DIASHORAST in place, as a dBase program does.
      std::fstream tabla(qorda / "DIASHORAST.DBF", std::ios::in | std::ios::out | std::ios::binary);
      tabla.seekp(1);
      tabla.put(static_cast<char>(99));
    }
    guardadas = Tablas(qorda);
    form->close();
    std::vector<std::string> palabras;
    if (!acoplado.empty()) palabras = {"ver", acoplado};
    form = std::make_unique<TMForm>(
        EntornoQt{palabras, dialogos, transferencias, ayuda, ventanas, estado, qorda.parent_path()});
    form->Mostrar();
    return true;
  });
  guion.Anadir("datos anteriores", [&] {
    if (!form->isVisible()) return false;
    Pulsar(form->BDatosAnteriores);
    return true;
  });
  guion.Anadir("la ventana", [&] {
    VentanaDatosAnteriores* ventana = Ventana();
    if (ventana == nullptr || ventana->Lista->topLevelItemCount() == 0) return false;
    Rectangulo("Ventana", *ventana);
    Rectangulo("Diálogo", *form);
    Linea("Padre", ventana->parentWidget() == form.get() ? QStringLiteral("el diálogo") : QStringLiteral("otro"));
    for (int fila = 0; fila < ventana->Lista->topLevelItemCount(); ++fila) {
      QStringList columnas;
      for (int c = 0; c < ventana->Lista->columnCount(); ++c) columnas << ventana->Lista->topLevelItem(fila)->text(c);
      Linea("Fila", columnas.join(QLatin1Char('|')));
    }
    Linea("Detalle", ventana->Detalle->toPlainText().section(QLatin1Char('\n'), 0, 0));
    Foto(*ventana, fotos, "2-ventana.png");
    Pulsar(ventana->BDeshacer);
    return true;
  });
  if (rechazo) {
    guion.Anadir("el rechazo, cancelado", [&] {
      QMessageBox* caja = Caja(QStringLiteral("No se ha deshecho nada"));
      if (caja == nullptr) return false;
      Linea("Pregunta", caja->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
      Botones(*caja);
      Foto(*caja, fotos, "3-rechazo.png");
      Pulsar(BotonDe(*caja, QMessageBox::RejectRole));
      return true;
    });
    guion.Anadir("deshacer otra vez", [&] {
      VentanaDatosAnteriores* ventana = Ventana();
      if (ventana == nullptr) return false;
      Linea("Sin cambios tras cancelar", Tablas(qorda) == guardadas ? QStringLiteral("sí") : QStringLiteral("no"));
      Pulsar(ventana->BDeshacer);
      return true;
    });
  }
  guion.Anadir("la pregunta", [&] {
    QMessageBox* caja = Caja(rechazo ? QStringLiteral("No se ha deshecho nada") : QString::fromUtf8("¿Volver a poner"));
    if (caja == nullptr) return false;
    Linea("Pregunta", caja->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Botones(*caja);
    Foto(*caja, fotos, "4-pregunta.png");
    Pulsar(BotonDe(*caja, QMessageBox::AcceptRole));
    return true;
  });
  guion.Anadir("el fin", [&] {
    QMessageBox* caja = Caja(QStringLiteral("Hecho: "));
    if (caja == nullptr) return false;
    Linea("Fin", caja->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Foto(*caja, fotos, "5-fin.png");
    caja->accept();
    return true;
  });
  guion.Anadir("la lista después", [&] {
    VentanaDatosAnteriores* ventana = Ventana();
    if (ventana == nullptr) return false;
    for (int fila = 0; fila < ventana->Lista->topLevelItemCount(); ++fila) {
      Linea("Fila", ventana->Lista->topLevelItem(fila)->text(1));
    }
    Foto(*ventana, fotos, "6-despues.png");
    ventana->accept();
    return true;
  });
  guion.Anadir("cerrar", [&] {
    if (QApplication::activeModalWidget() != nullptr) return false;
    form->close();
    return true;
  });
  return guion.Ejecutar() ? 0 : 1;
}
