// Pictures of the dialog, for the documentation, on a real X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" pontexa_captura docs/dialogo.png
//       the interactive dialog
//   xvfb-run -a -s "-screen 0 1280x1024x24" pontexa_captura --detalles ejemplos/saga/instituto.xml docs/detalles.png
//       the final message of a real export of that file (into a scratch
//       exchange folder) with its details open. Writes what the box says,
//       one line each, to standard output ("Texto: ...", "Botón: ..." before
//       and after opening the details, "Detalles visibles: sí|no", then the
//       details), and ends with 1 unless the box is the message box with one
//       answer and its Spanish details button.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "app/qt/MainForm.h"
#include "app/qt/aplicacion_qt.h"
#include "app/qt/dialogos_qt.h"
#include "app/transferencias_nucleo.h"
#include "guion.h"

namespace fs = std::filesystem;
using namespace pontexa::app;

namespace {

bool Guardar(const QPixmap& imagen, const char* archivo) {
  if (imagen.save(QString::fromLocal8Bit(archivo), "PNG")) return true;
  std::fprintf(stderr, "No se puede guardar '%s'\n", archivo);
  return false;
}

int Dialogo(const char* png) {
  prueba::DialogosGuionados dialogos;
  prueba::TransferenciasGuionadas transferencias;
  prueba::AyudaGuionada ayuda;
  prueba::VentanasGuionadas ventanas;
  TMForm form(EntornoQt{{}, dialogos, transferencias, ayuda, ventanas, "Mirvane.ini", "."});
  form.Mostrar();
  QApplication::processEvents();
  return Guardar(form.grab(), png) ? 0 : 1;
}

// Qt's own boxes, the file dialog answered with one file.
class DialogosConArchivo : public DialogosQt {
 public:
  explicit DialogosConArchivo(fs::path archivo) : archivo_(std::move(archivo)) {}
  std::optional<fs::path> PedirArchivo(QWidget*, const OpcionesArchivo&) override { return archivo_; }

 private:
  fs::path archivo_;
};

void Linea(const char* que, const QString& texto) { std::printf("%s: %s\n", que, texto.toUtf8().constData()); }

QAbstractButton* BotonDeDetalles(QMessageBox& caja) {
  for (QAbstractButton* boton : caja.buttons()) {
    if (caja.buttonRole(boton) == QMessageBox::ActionRole) return boton;
  }
  return nullptr;
}

int Detalles(const char* xml, const char* png) {
  QTemporaryDir carpeta;
  const fs::path raiz = carpeta.path().toStdString();
  fs::create_directory(raiz / "QORDA");
  fs::copy_file(xml, raiz / "centro.xml");
  DialogosConArchivo dialogos(raiz / "centro.xml");
  TransferenciasDelNucleo transferencias(raiz / "QORDA", {});
  prueba::AyudaGuionada ayuda;
  prueba::VentanasGuionadas ventanas;
  TMForm form(EntornoQt{{}, dialogos, transferencias, ayuda, ventanas, raiz / "Mirvane.ini", raiz});
  form.Mostrar();

  bool correcto = false;
  QMessageBox* vista = nullptr;
  QTimer sondeo;
  // Each step once the box has drawn the last: found, details opened, taken.
  QObject::connect(&sondeo, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caja == nullptr || !caja->isVisible()) return;
    QAbstractButton* detalles = BotonDeDetalles(*caja);
    if (vista != caja) {
      vista = caja;
      Linea("Texto", caja->text());
      Linea("Botones", QString::number(caja->buttons().size()));
      if (QAbstractButton* aceptar = caja->button(QMessageBox::Ok)) Linea("Botón", aceptar->text());
      if (detalles == nullptr) {
        sondeo.stop();
        caja->accept();
        return;
      }
      Linea("Botón", detalles->text());
      detalles->click();
      return;
    }
    auto* area = caja->findChild<QTextEdit*>();
    Linea("Botón", detalles != nullptr ? detalles->text() : QString());
    Linea("Detalles visibles", area != nullptr && area->isVisible() ? QStringLiteral("sí") : QStringLiteral("no"));
    std::printf("%s", caja->detailedText().toUtf8().constData());
    const QPixmap imagen = caja->grab();
    correcto = Guardar(imagen, png) && caja->buttons().size() == 2 && area != nullptr && area->isVisible() &&
               detalles->text() == QStringLiteral("Ocultar detalles...");
    sondeo.stop();
    caja->accept();
  });
  sondeo.start(200);
  QTimer::singleShot(0, [&] { form.findChild<QPushButton*>(QStringLiteral("BExportar"))->click(); });
  // The export runs inside the click, the box's own loop runs the probes;
  // once they stopped, the program ends.
  QTimer fin;
  QObject::connect(&fin, &QTimer::timeout, [&] {
    if (!sondeo.isActive()) QApplication::quit();
  });
  fin.start(200);
  QTimer::singleShot(std::chrono::minutes(1), [] { QApplication::quit(); });
  QApplication::exec();
  std::fflush(stdout);
  return correcto ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool detalles = argc == 4 && std::string_view(argv[1]) == "--detalles";
  if (argc != 2 && !detalles) {
    std::fprintf(stderr, "Uso: pontexa_captura ARCHIVO.png | pontexa_captura --detalles SAGA.xml ARCHIVO.png\n");
    return 2;
  }
  QApplication aplicacion(argc, argv);
  PrepararAplicacion();
  return detalles ? Detalles(argv[2], argv[3]) : Dialogo(argv[1]);
}
