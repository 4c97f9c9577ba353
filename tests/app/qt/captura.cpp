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
//   xvfb-run -a -s "-screen 0 1280x1024x24" pontexa_captura --ayuda-sin-programas CARPETA docs/ayuda.png
//       F1 where the desktop has nothing to show the help with, the help's
//       files in CARPETA (made, a long path with blanks): the error box.
//   xvfb-run -a -s "-screen 0 1280x1024x24" pontexa_captura --datos-anteriores SAGA.xml QORDA FOTOS [--rechazo] [--acoplado ID]
//       the way back through "Datos anteriores" (captura_datos_anteriores.cpp).
//   xvfb-run -a -s "-screen 0 1280x1024x24" pontexa_captura --error SAGA.xml docs/error.png
//       the export of that file through the dialog (into a scratch exchange
//       folder), refused: the error box.
//       Both write what the box says ("Texto: ..."), its lines one a line
//       ("Línea: ...") and how many lines it shows ("Líneas dibujadas: N"),
//       and end with 1 unless it shows the text's own lines, none broken
//       again by Qt.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "app/ayuda.h"
#include "app/qt/MainForm.h"
#include "app/qt/aplicacion_qt.h"
#include "app/qt/dialogos_qt.h"
#include "app/transferencias_nucleo.h"
#include "captura_datos_anteriores.h"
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
  prueba::DialogosConArchivo dialogos(raiz / "centro.xml");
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

// The first box `provocar` makes the form show, as a person sees it: what it
// says, in the lines the program gave it, and how many lines Qt draws at the
// width of its label (more would mean Qt broke one again, inside a path, say).
int PrimeraCaja(TMForm& form, const std::function<void()>& provocar, const char* png) {
  form.Mostrar();
  bool correcto = false, vista = false;
  QTimer sondeo;
  QObject::connect(&sondeo, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caja == nullptr || !caja->isVisible()) return;
    vista = true;
    sondeo.stop();
    Linea("Texto", caja->text());
    const QStringList lineas = caja->text().split(QLatin1Char('\n'));
    for (const QString& linea : lineas) Linea("Línea", linea);
    auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    int dibujadas = 0;
    if (etiqueta != nullptr) {
      const QFontMetrics medidas(etiqueta->font());
      const QRect ocupa =
          medidas.boundingRect(QRect(0, 0, etiqueta->contentsRect().width(), 100000), Qt::TextWordWrap, caja->text());
      dibujadas = (ocupa.height() + medidas.lineSpacing() / 2) / medidas.lineSpacing();
    }
    Linea("Líneas dibujadas", QString::number(dibujadas));
    correcto = Guardar(caja->grab(), png) && dibujadas == lineas.size();
    caja->accept();
  });
  sondeo.start(200);
  QTimer::singleShot(0, provocar);
  QTimer fin;
  QObject::connect(&fin, &QTimer::timeout, [&] {
    if (vista && !sondeo.isActive()) QApplication::quit();
  });
  fin.start(200);
  QTimer::singleShot(std::chrono::minutes(1), [] { QApplication::quit(); });
  QApplication::exec();
  std::fflush(stdout);
  return correcto ? 0 : 1;
}

// F1 on a desktop with nothing to show the help with: no program on PATH.
int AyudaSinProgramas(const char* carpeta, const char* png) {
  const fs::path raiz = fs::path(carpeta) / "Programas de la secretaría" / "Pontexa (copia de prueba)";
  fs::create_directories(raiz / "ayuda");
  for (const fs::path& archivo : {raiz / "SAGA.chm", raiz / "ayuda" / "index.htm"}) {
    if (FILE* vacio = std::fopen(archivo.c_str(), "w")) std::fclose(vacio);
  }
  qputenv("PATH", QByteArray(carpeta) + "/sin-programas");
  qunsetenv("BROWSER");
  AyudaHtml ayuda(raiz / "SAGA.chm", MediosDelSistema, AbrirEnElSistema, LugarEnElSistema);
  DialogosQt dialogos;
  prueba::TransferenciasGuionadas transferencias;
  prueba::VentanasGuionadas ventanas;
  TMForm form(EntornoQt{{}, dialogos, transferencias, ayuda, ventanas, raiz / "Mirvane.ini", raiz});
  return PrimeraCaja(
      form,
      [&] { QApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier)); },
      png);
}

// An export the transfer service refuses, through the dialog.
int Error(const char* xml, const char* png) {
  QTemporaryDir carpeta;
  const fs::path raiz = carpeta.path().toStdString();
  fs::create_directory(raiz / "QORDA");
  prueba::DialogosConArchivo dialogos(xml);
  TransferenciasDelNucleo transferencias(raiz / "QORDA", {});
  prueba::AyudaGuionada ayuda;
  prueba::VentanasGuionadas ventanas;
  TMForm form(EntornoQt{{}, dialogos, transferencias, ayuda, ventanas, raiz / "Mirvane.ini", raiz});
  return PrimeraCaja(form, [&] { form.findChild<QPushButton*>(QStringLiteral("BExportar"))->click(); }, png);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string_view(argv[1]) == "--datos-anteriores") {
    QApplication aplicacion(argc, argv);
    PrepararAplicacion();
    return DatosAnterioresGuionado(std::vector<std::string>(argv + 2, argv + argc));
  }
  const std::string_view modo = argc == 4 ? argv[1] : "";
  if (argc != 2 && modo != "--detalles" && modo != "--ayuda-sin-programas" && modo != "--error") {
    std::fprintf(stderr,
                 "Uso: pontexa_captura ARCHIVO.png | pontexa_captura --detalles SAGA.xml ARCHIVO.png\n"
                 "     pontexa_captura --ayuda-sin-programas CARPETA ARCHIVO.png | pontexa_captura --error SAGA.xml "
                 "ARCHIVO.png\n");
    return 2;
  }
  QApplication aplicacion(argc, argv);
  PrepararAplicacion();
  if (modo == "--detalles") return Detalles(argv[2], argv[3]);
  if (modo == "--ayuda-sin-programas") return AyudaSinProgramas(argv[2], argv[3]);
  if (modo == "--error") return Error(argv[2], argv[3]);
  return Dialogo(argv[1]);
}
