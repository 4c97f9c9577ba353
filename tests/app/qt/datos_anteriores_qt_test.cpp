// The Qt window "Datos anteriores" and the ways to it: its list, text and
// buttons drawn from its logic (app/datos_anteriores.h, tested in
// tests/app/datos_anteriores_test.cpp) over a real copy store; the bottom
// band's button, its Alt+D and the start with --datos-anteriores; and the
// final message's note and place under Mirvane. On Qt's offscreen platform,
// the questions answered from a script.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/qt/MainForm.h"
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

// Runs `mientras` once the window a click opens is the active modal one,
// then closes it, so that the click returns. The probe lives as long as
// what it returns.
std::unique_ptr<QTimer> AlAbrirse(std::function<void(VentanaDatosAnteriores&)> mientras) {
  auto sondeo = std::make_unique<QTimer>();
  QTimer* propio = sondeo.get();
  QObject::connect(propio, &QTimer::timeout, [propio, mientras = std::move(mientras)] {
    auto* ventana = qobject_cast<VentanaDatosAnteriores*>(QApplication::activeModalWidget());
    if (ventana == nullptr) return;
    propio->stop();
    mientras(*ventana);
    ventana->accept();
  });
  sondeo->start(10);
  return sondeo;
}

class VentanaQt : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(qorda_);
    fs::copy_file(SourceDir() / "ejemplos" / "saga" / "instituto.xml", saga_);
  }
  void Exportar() {
    pt::Transferir({.direccion = pt::Direccion::Exportar, .archivo = saga_, .carpeta = qorda_, .ajustes = {','},
                    .copias = almacen_});
  }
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
  dialogos_.siALasPreguntas = {true};
  QTest::mouseClick(ventana.BDeshacer, Qt::LeftButton);
  ASSERT_EQ(dialogos_.preguntas.size(), 1u);
  EXPECT_TRUE(dialogos_.preguntas.front().startsWith(QString::fromUtf8("¿Volver a poner lo que había antes de la "
                                                                       "exportación del ")));
  ASSERT_TRUE(dialogos_.errores.empty()) << dialogos_.errores.front().toStdString();
  ASSERT_EQ(dialogos_.mensajes.size(), 1u);
  EXPECT_TRUE(dialogos_.mensajes.front().startsWith("Hecho: "));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(ventana.Lista->topLevelItemCount(), 3);
  EXPECT_EQ(ventana.Lista->topLevelItem(0)->text(1), QString::fromUtf8("Vuelta atrás"));
  EXPECT_EQ(ventana.Lista->currentItem(), ventana.Lista->topLevelItem(0));
}

TEST_F(VentanaQt, ADamagedEntryDisablesDeshacer) {
  Exportar();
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

// --- The ways to it, from the dialog -----------------------------------------

class CaminosQt : public ::testing::Test {
 protected:
  TMForm& Crear(std::vector<std::string> parametros = {}) {
    form_ = std::make_unique<TMForm>(
        EntornoQt{std::move(parametros), dialogos_, transferencias_, ayuda_, ventanas_, estado_, carpeta_.Path()});
    return *form_;
  }
  TempFolder carpeta_;
  fs::path estado_ = carpeta_ / "Mirvane.ini";
  DialogosGuionados dialogos_;
  TransferenciasGuionadas transferencias_;
  AyudaGuionada ayuda_;
  VentanasGuionadas ventanas_;
  std::unique_ptr<TMForm> form_;
};

// The bottom band's button and its Alt+D open the window modal to the
// dialog, over it.
TEST_F(CaminosQt, TheButtonAndAltDOpenTheWindowOverTheDialog) {
  TMForm& form = Crear();
  form.Mostrar();
  for (const auto& [como, abrir] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"clic", [&] { QTest::mouseClick(form.BDatosAnteriores, Qt::LeftButton); }},
           {"Alt+D", [&] { QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::AltModifier); }}}) {
    SCOPED_TRACE(como);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* padre = nullptr;
    bool modal = false;
    const auto sondeo = AlAbrirse([&](VentanaDatosAnteriores& ventana) {
      padre = ventana.parentWidget();
      modal = ventana.isModal();
    });
    abrir();
    // A button's mnemonic presses it as a click shown on the screen, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return padre != nullptr; }, 5000));
    EXPECT_EQ(padre, &form);
    EXPECT_TRUE(modal);
  }
  EXPECT_TRUE(form.isVisible());
}

// From the desktop's entry: the window alone, no dialog, nothing run, no
// status written; the program ends with it.
TEST_F(CaminosQt, TheParameterOpensOnlyTheWindowAndEndsWithIt) {
  TMForm& form = Crear({"--datos-anteriores"});
  QWidget* padre = &form;
  bool dialogoVisible = true;
  const auto sondeo = AlAbrirse([&](VentanaDatosAnteriores& ventana) {
    padre = ventana.parentWidget();
    dialogoVisible = form.isVisible();
  });
  form.Mostrar();
  EXPECT_EQ(padre, nullptr);
  EXPECT_FALSE(dialogoVisible);
  EXPECT_TRUE(form.Cerrado());
  EXPECT_TRUE(transferencias_.llamadas.empty());
  EXPECT_TRUE(dialogos_.pedidos.empty());
  EXPECT_FALSE(fs::exists(estado_));
}

// The final message's note reaches the box; docked under Mirvane, while
// the dialog is hidden, the box is told to lie over Mirvane's window.
TEST_F(CaminosQt, FinalMessageCarriesItsNoteAndLiesOverMirvanesWindowWhenDocked) {
  const fs::path saga = carpeta_ / "centro.xml";
  WriteBytes(saga, "<document/>");
  transferencias_.resultado.copia = pt::CopiaGuardada{carpeta_ / "copias" / "c1", 1, {}, {}};
  ventanas_.tamano = QSize(900, 600);
  dialogos_.respuestas.push_back(saga);
  TMForm& form = Crear({"exportar", "1A04C2"});
  form.Mostrar();
  ASSERT_EQ(dialogos_.mensajes, (std::vector<QString>{"Proceso finalizado"}));
  EXPECT_EQ(dialogos_.notas.front(), QString::fromUtf8("Se ha guardado una copia de lo que había antes. Para volver a "
                                                       "ello: «Datos anteriores» de Pontexa, en el menú de su escritorio."));
  EXPECT_EQ(dialogos_.sobre.front(), QRect(40, 30, 900, 600));

  // By hand, the box stands over the visible dialog, by its parent.
  DialogosGuionados aMano;
  form_ = std::make_unique<TMForm>(EntornoQt{{}, aMano, transferencias_, ayuda_, ventanas_, estado_, carpeta_.Path()});
  form_->Mostrar();
  aMano.respuestas.push_back(saga);
  QTest::mouseClick(form_->BExportar, Qt::LeftButton);
  ASSERT_EQ(aMano.sobre.size(), 1u);
  EXPECT_FALSE(aMano.sobre.front().isValid());
  EXPECT_EQ(aMano.notas.front(), QString::fromUtf8("Se ha guardado una copia de lo que había antes. Para volver a "
                                                   "ello: «Datos anteriores», en este diálogo."));
}

}  // namespace
