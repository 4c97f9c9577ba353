// The Qt window "Datos anteriores": its list, text and buttons drawn from
// its logic (app/datos_anteriores.h, tested in
// tests/app/datos_anteriores_test.cpp) over a real copy store. On Qt's
// offscreen platform, the questions answered from a script. The ways to it
// from the dialog are tested with the dialog (MainForm_test.cpp).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/qt/datos_anteriores_qt.h"
#include "guion.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using namespace pontexa::app::prueba;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::SourceDir;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;
namespace pt = pontexa::transferencia;

namespace {

// Members are initialized in declaration order, so carpeta_ exists before qorda_, saga_ and
// almacen_ are built from it. SetUp makes QORDA and copies instituto.xml there as centro.xml.
class VentanaQt : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(qorda_);
    fs::copy_file(SourceDir() / "ejemplos" / "saga" / "instituto.xml", saga_);
  }
  // Runs a real export of centro.xml into QORDA and keeps a copy in almacen_. The tests below
  // count one store entry per call.
  void Exportar() {
    pt::Transferir({.direccion = pt::Direccion::Exportar, .archivo = saga_, .carpeta = qorda_, .ajustes = {','},
                    .copias = almacen_});
  }
  // Maps each file name in QORDA to its bytes, as a snapshot of the exchange folder.
  std::map<std::string, std::string> Tablas() const {
    std::map<std::string, std::string> tablas;
    for (const auto& tabla : fs::directory_iterator(qorda_)) tablas[tabla.path().filename().string()] = ReadBytes(tabla.path());
    return tablas;
  }

  TempFolder carpeta_;
  fs::path qorda_ = carpeta_ / "QORDA";
  fs::path saga_ = carpeta_ / "centro.xml";
  fs::path almacen_ = carpeta_ / "copias";
  DialogosGuionados dialogos_;
};

// After two exports the store lists two entries, the newest first, and the window selects row 0.
// Undoing row 1 records the undo itself as a new top entry, "Vuelta atrás". That makes three rows,
// and the selection moves to it.
TEST_F(VentanaQt, ListsTheKeptTransfersInColumnsAndUndoesTheSelectedOne) {
  Exportar();
  const std::map<std::string, std::string> antes = Tablas();
  Exportar();
  VentanaDatosAnteriores ventana(nullptr, dialogos_, EntornoDeCopias{almacen_, {}});
  EXPECT_EQ(ventana.windowTitle(), "Datos anteriores");
  ASSERT_EQ(ventana.Lista->topLevelItemCount(), 2);
  ASSERT_EQ(ventana.Lista->columnCount(), 6);
  EXPECT_EQ(ventana.Lista->headerItem()->text(0), "Fecha y hora");
  EXPECT_EQ(ventana.Lista->headerItem()->text(4), "Archivo de SAGA");
  const QTreeWidgetItem* primera = ventana.Lista->topLevelItem(0);
  EXPECT_EQ(primera->text(1), QString::fromUtf8("Exportación a Mirvane"));
  EXPECT_EQ(primera->text(2), "Terminada");
  EXPECT_EQ(primera->text(3), "24");
  EXPECT_EQ(primera->text(4).toStdString(), pontexa::platform::Utf8(saga_));
  EXPECT_EQ(ventana.Lista->currentItem(), primera);
  EXPECT_TRUE(ventana.Detalle->toPlainText().startsWith(QString::fromUtf8("Exportación a Mirvane del ")));
  EXPECT_TRUE(ventana.Explicacion->text().contains(QString::fromUtf8("últimas 20 transferencias")));
  EXPECT_TRUE(ventana.BDeshacer->isEnabled());
  EXPECT_EQ(ventana.BDeshacer->text(), "&Deshacer");

  // The older one chosen and undone: the tables before the second export.
  ventana.Lista->setCurrentItem(ventana.Lista->topLevelItem(1));
  // The single queued yes answers the one confirmation. The dialogs record each question's text in
  // preguntas, errors in errores and messages in mensajes.
  dialogos_.siALasPreguntas = {true};
  QTest::mouseClick(ventana.BDeshacer, Qt::LeftButton);
  ASSERT_EQ(dialogos_.preguntas.size(), 1u);
  EXPECT_TRUE(dialogos_.preguntas.front().startsWith(QString::fromUtf8("¿Volver a poner lo que había antes de la "
                                                                       "exportación del ")));
  ASSERT_TRUE(dialogos_.errores.empty()) << dialogos_.errores.front().toStdString();
  ASSERT_EQ(dialogos_.mensajes.size(), 1u);
  EXPECT_TRUE(dialogos_.mensajes.front().startsWith("Hecho: "));
  // No busy cursor may be left set once the undo is done.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(ventana.Lista->topLevelItemCount(), 3);
  EXPECT_EQ(ventana.Lista->topLevelItem(0)->text(1), QString::fromUtf8("Vuelta atrás"));
  EXPECT_EQ(ventana.Lista->currentItem(), ventana.Lista->topLevelItem(0));
}

// Deshacer follows the selection: it is enabled on the sound newest entry and disabled once the
// damaged one is chosen.
TEST_F(VentanaQt, ADamagedEntryDisablesDeshacer) {
  Exportar();
  // Read before the second export, the store holds only the first export's entry. Its indice.txt
  // is overwritten with "roto", and that entry becomes row 1.
  const std::vector<pt::Entrada> entradas = pt::LeerCopias(almacen_);
  WriteBytes(entradas.front().carpeta / "indice.txt", "roto");
  Exportar();
  VentanaDatosAnteriores ventana(nullptr, dialogos_, EntornoDeCopias{almacen_, {}});
  ASSERT_EQ(ventana.Lista->topLevelItemCount(), 2);
  EXPECT_TRUE(ventana.BDeshacer->isEnabled());
  ventana.Lista->setCurrentItem(ventana.Lista->topLevelItem(1));
  EXPECT_EQ(ventana.Lista->topLevelItem(1)->text(1), QString::fromUtf8("Copia dañada"));
  EXPECT_FALSE(ventana.BDeshacer->isEnabled());
  EXPECT_TRUE(ventana.Detalle->toPlainText().startsWith(QString::fromUtf8("Copia dañada: ")));
}

}  // namespace
