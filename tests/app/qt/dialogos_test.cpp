// The real file dialog's settings and what a person sees of it, Qt's own
// texts in Spanish, and the message boxes' width.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTest>
#include <QTreeView>

#include "app/qt/dialogos_qt.h"
#include "app/qt/rutas.h"
#include "guion.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

const OpcionesArchivo kOpciones = {"Archivo XML", "*.xml", "xml", {}};

TEST(DialogoDeArchivo, TypedNameWithoutExtensionGetsXmlAndNeedNotExist) {
  TempFolder carpeta;
  OpcionesArchivo opciones = kOpciones;
  opciones.carpetaInicial = carpeta.Path();
  const auto dialogo = CrearDialogoArchivo(nullptr, opciones);
  EXPECT_EQ(dialogo->windowTitle(), "Archivo XML");
  EXPECT_EQ(dialogo->nameFilters(), QStringList{"*.xml"});
  EXPECT_EQ(RutaDe(dialogo->directory().absolutePath()), carpeta.Path());
  EXPECT_EQ(dialogo->fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(dialogo->acceptMode(), QFileDialog::AcceptOpen);

  dialogo->selectFile("horario");
  QMetaObject::invokeMethod(dialogo.get(), "accept");
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  ASSERT_EQ(dialogo->selectedFiles().size(), 1);
  EXPECT_EQ(RutaDe(dialogo->selectedFiles().front()), carpeta / "horario.xml");
}

TEST(DialogoDeArchivo, MissingInitialFolderIsNoFailure) {
  OpcionesArchivo opciones = kOpciones;
  opciones.carpetaInicial = "/no/existe/qorda/saga";
  EXPECT_NE(CrearDialogoArchivo(nullptr, opciones), nullptr);
}

TEST(TextosDeQt, MessageBoxesAndTheFileDialogSpeakSpanish) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_es.qm")) {
    GTEST_SKIP() << "qt6-translations-l10n is not installed";
  }
  QMessageBox caja(QMessageBox::NoIcon, "Pontexa", "Proceso finalizado", QMessageBox::Ok);
  EXPECT_EQ(caja.button(QMessageBox::Ok)->text().remove('&'), "Aceptar");
  const auto dialogo = CrearDialogoArchivo(nullptr, kOpciones);
  dialogo->setOption(QFileDialog::DontUseNativeDialog);
  const auto etiquetas = dialogo->findChildren<QLabel*>();
  QStringList textos;
  for (const QLabel* etiqueta : etiquetas) textos << etiqueta->text();
  EXPECT_FALSE(textos.join('|').contains("Look in")) << textos.join('|').toStdString();
}

// Qt's own dialog on a folder with a subfolder and a SAGA file, as a person
// sees it: every word Spanish whatever the system's language, every heading
// and entry whole.
class ListaDelDialogo : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(carpeta_ / "SAGA 2024");
    WriteBytes(carpeta_ / "instituto.xml", std::string(3000, ' '));
    OpcionesArchivo opciones = kOpciones;
    opciones.carpetaInicial = carpeta_.Path();
    dialogo_ = CrearDialogoArchivo(nullptr, opciones);
    dialogo_->setOption(QFileDialog::DontUseNativeDialog);
    lista_ = dialogo_->findChild<QTreeView*>("treeView");
    ASSERT_NE(lista_, nullptr);
    dialogo_->show();
    // The folder is read by a thread of Qt's; its rows come as events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista_->model()->rowCount(lista_->rootIndex()) == 2; }, 10000));
    for (int fila = 0; fila < 2; ++fila) {
      QStringList textos;
      for (int columna = 0; columna < 4; ++columna) textos << Celda(fila, columna).data().toString();
      filas_[textos[0]] = textos;
    }
  }
  QModelIndex Celda(int fila, int columna) const { return lista_->model()->index(fila, columna, lista_->rootIndex()); }

  TempFolder carpeta_;
  std::unique_ptr<QFileDialog> dialogo_;
  QTreeView* lista_ = nullptr;
  std::map<QString, QStringList> filas_;  // by name: name, size, type, date
};

TEST_F(ListaDelDialogo, FoldersSizesAndDatesAreSpanish) {
  ASSERT_EQ(filas_.count("SAGA 2024"), 1u);
  ASSERT_EQ(filas_.count("instituto.xml"), 1u);
  EXPECT_EQ(filas_["SAGA 2024"][2], "Carpeta");
  EXPECT_EQ(filas_["instituto.xml"][1], "2,93 KiB");
  EXPECT_EQ(filas_["instituto.xml"][2], "documento XML");
  const QDateTime cambio = QFileInfo(TextoDe(carpeta_ / "instituto.xml")).lastModified();
  EXPECT_EQ(filas_["instituto.xml"][3], QLocale(QLocale::Spanish, QLocale::Spain).toString(cambio, QLocale::ShortFormat));
  const QStringList cabeceras = {"Nombre", "Tamaño", "Tipo", "Última modificación"};
  for (int columna = 0; columna < 4; ++columna) {
    EXPECT_EQ(lista_->model()->headerData(columna, Qt::Horizontal).toString(), cabeceras[columna]);
  }
}

TEST_F(ListaDelDialogo, HeadingsEntriesAndPlacesAreWhole) {
  QHeaderView* cabecera = lista_->header();
  auto* vista = static_cast<QAbstractItemView*>(lista_);
  for (int columna = 0; columna < 4; ++columna) {
    SCOPED_TRACE(columna);
    ASSERT_FALSE(cabecera->isSectionHidden(columna));
    EXPECT_GE(cabecera->sectionSize(columna), cabecera->sectionSizeHint(columna));
    EXPECT_GE(cabecera->sectionSize(columna), vista->sizeHintForColumn(columna));
  }
  auto* lugares = dialogo_->findChild<QListView*>("sidebar");
  ASSERT_NE(lugares, nullptr);
  for (int fila = 0; fila < lugares->model()->rowCount(); ++fila) {
    const QModelIndex lugar = lugares->model()->index(fila, 0);
    EXPECT_LE(lugares->sizeHintForIndex(lugar).width(), lugares->viewport()->width()) << lugar.data().toString().toStdString();
  }
}

// Qt leaves 50 pixels beside a box's title for the window manager's title
// bar, which cut "Pontexa" to "Po…xa". A title bar as window managers commonly
// draw it: a 24-pixel icon, three 32-pixel buttons, 8 pixels each side, the
// title bold and a fifth larger than the box's text. It must still fit once
// details are added to the box, which lays it out again.
struct Caja {
  const char* nombre;
  QMessageBox::Icon icono;
  bool conDetalles;
};

class TituloDeLaCaja : public ::testing::TestWithParam<Caja> {};

TEST_P(TituloDeLaCaja, FitsAWindowManagersTitleBarWhole) {
  const auto caja = CrearCaja(nullptr, GetParam().icono, "Proceso finalizado");
  if (GetParam().conDetalles) caja->setDetailedText("ASIGNOMT: 12 registros");
  caja->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(caja.get()));
  EXPECT_EQ(caja->windowTitle(), "Pontexa");
  QFont titulo = caja->font();
  titulo.setBold(true);
  titulo.setPixelSize(QFontInfo(caja->font()).pixelSize() * 6 / 5);
  const int barra = 24 + 3 * 32 + 2 * 8 + QFontMetrics(titulo).horizontalAdvance("Pontexa");
  EXPECT_GE(caja->width(), barra);
  EXPECT_EQ(caja->button(QMessageBox::Ok)->text().remove('&'), "Aceptar");
}

// The final message's details: folded behind one Spanish button beside the
// one answer, shown whole and unwrapped in a fixed-width font once opened,
// folded again by the same button. A message without details is the plain box.
// Whatever the desktop names as its fixed font, the details get one of
// fixed pitch: a proportional one given is replaced.
TEST(CajaConDetalles, TheDetailsFontIsOfFixedPitchWhateverTheDesktopSays) {
  for (const char* familia : {"DejaVu Sans", "Liberation Serif", "una que no existe", "monospace"}) {
    SCOPED_TRACE(familia);
    QFont dada{QString::fromUtf8(familia)};
    dada.setPointSize(10);
    EXPECT_TRUE(QFontInfo(FuenteFija(dada)).fixedPitch());
  }
}

TEST(CajaConDetalles, FoldsTheDetailsBehindTheirOwnButton) {
  const QString detalles = QString::fromUtf8(
      "Tablas escritas:\n  ASIGNOMT: 34 registros\n\nAvisos (1):\n  profesor_desconocido (1):\n"
      "    - El profesor 'P99' del grupo '1ESO-A' no existe: CPROF queda vacío\n");
  const auto caja = CrearCajaConDetalles(nullptr, "Proceso finalizado", detalles);
  caja->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(caja.get()));
  EXPECT_EQ(caja->text(), "Proceso finalizado");
  EXPECT_EQ(caja->detailedText(), detalles);
  ASSERT_EQ(caja->buttons().size(), 2);
  EXPECT_EQ(caja->button(QMessageBox::Ok)->text().remove('&'), "Aceptar");
  QAbstractButton* boton = nullptr;
  for (QAbstractButton* b : caja->buttons()) {
    if (caja->buttonRole(b) == QMessageBox::ActionRole) boton = b;
  }
  ASSERT_NE(boton, nullptr);
  EXPECT_EQ(boton->text(), "Mostrar detalles...");
  auto* area = caja->findChild<QTextEdit*>();
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->isVisible());

  boton->click();
  EXPECT_TRUE(area->isVisible());
  EXPECT_EQ(area->toPlainText(), detalles);
  EXPECT_EQ(boton->text(), "Ocultar detalles...");
  EXPECT_TRUE(QFontInfo(area->font()).fixedPitch());
  EXPECT_EQ(area->lineWrapMode(), QTextEdit::NoWrap);
  boton->click();
  EXPECT_FALSE(area->isVisible());

  const auto sola = CrearCajaConDetalles(nullptr, "No existe archivo", {});
  EXPECT_EQ(sola->buttons().size(), 1);
  EXPECT_EQ(sola->findChild<QTextEdit*>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cajas, TituloDeLaCaja,
                         ::testing::Values(Caja{"Mensaje", QMessageBox::NoIcon, false},
                                           Caja{"Error", QMessageBox::Critical, false},
                                           Caja{"ConDetalles", QMessageBox::NoIcon, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
