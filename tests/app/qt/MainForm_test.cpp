// The Qt view of the form: that its clicks and keys reach the logic, and
// that it answers the logic's requests on the real widgets (buttons, cursor,
// flags, dialog parents, closing). The behaviour itself is tested once, in
// tests/app/formulario_test.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/qt/MainForm.h"
#include "app/qt/datos_anteriores_qt.h"
#include "guion.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using namespace pontexa::app::prueba;
using pontexa::platform::Utf8;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

class Dialogo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SAGA file has to exist on disk, so the scripted file dialog can answer with a real file
    // that the transfer then gets.
    WriteBytes(saga_, "<document/>");
  }
  // The hourglass is an application-wide override cursor that can be stacked, so every level still
  // set is popped here. Otherwise a failed test would leave its cursor for the next one, where the
  // checks expect overrideCursor() to be null.
  void TearDown() override {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }

  // Crear builds the form without showing it, from the command-line words. Assigning to form_
  // destroys any earlier form, so a reference taken from an earlier Crear or Abrir no longer
  // refers to a live form.
  TMForm& Crear(std::vector<std::string> parametros = {}) {
    form_ = std::make_unique<TMForm>(
        EntornoQt{std::move(parametros), dialogos_, transferencias_, ayuda_, ventanas_, estado_, carpeta_.Path()});
    return *form_;
  }
  // Abrir is Crear followed by Mostrar. With an automated word, Mostrar can run the direction and
  // close the form before it returns, as the automated tests below check.
  TMForm& Abrir(std::vector<std::string> parametros = {}) {
    TMForm& form = Crear(std::move(parametros));
    form.Mostrar();
    return form;
  }
  bool BotonesActivos() const { return form_->BExportar->isEnabled() && form_->BImportar->isEnabled(); }
  // This is not the negation of BotonesActivos. With one button enabled and the other disabled,
  // both checks fail.
  bool BotonesInactivos() const { return !form_->BExportar->isEnabled() && !form_->BImportar->isEnabled(); }
  // The "(sin archivo)" marker tells a status file that was never written apart from an empty one.
  std::string Estado() const { return fs::exists(estado_) ? ReadBytes(estado_) : "(sin archivo)"; }

  // carpeta_ is declared before saga_ and estado_, so it is built first, and their initialisers
  // can already use its path.
  TempFolder carpeta_;
  fs::path saga_ = carpeta_ / "centro.xml";
  fs::path estado_ = carpeta_ / "Mirvane.ini";
  DialogosGuionados dialogos_;
  TransferenciasGuionadas transferencias_;
  AyudaGuionada ayuda_;
  VentanasGuionadas ventanas_;
  std::unique_ptr<TMForm> form_;
};

// Clicking export shows the hourglass only while the transfer runs. The buttons stay enabled while
// the final box is open and are disabled once it is confirmed. The help button stays enabled, and
// the dialog is not closed.
TEST_F(Dialogo, ExportClickShowsTheHourglassThenDisablesTheRealButtons) {
  TMForm& form = Abrir();
  dialogos_.respuestas.push_back(saga_);
  std::optional<Qt::CursorShape> cursorDurante;
  transferencias_.durante = [&] {
    // durante runs inside the transfer, so the cursor is sampled at the moment the work happens.
    if (QApplication::overrideCursor()) cursorDurante = QApplication::overrideCursor()->shape();
  };
  bool activosDuranteElMensaje = false;
  // This hook runs while the box would be open, before it is confirmed, so it reads the buttons'
  // state at that moment.
  dialogos_.alMostrarMensaje = [&](const QString&) { activosDuranteElMensaje = BotonesActivos(); };

  QTest::mouseClick(form.BExportar, Qt::LeftButton);

  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Exportar " + Utf8(saga_)}));
  EXPECT_EQ(cursorDurante, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(dialogos_.mensajes, (std::vector<QString>{"Proceso finalizado"}));
  // The box gets the logic's details, accents and all.
  ASSERT_EQ(dialogos_.detalles.size(), 1u);
  EXPECT_TRUE(dialogos_.detalles.front().startsWith(QString::fromUtf8("Exportación de '")))
      << dialogos_.detalles.front().toStdString();
  EXPECT_TRUE(activosDuranteElMensaje);
  EXPECT_TRUE(BotonesInactivos());
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(Dialogo, ImportClickRunsTheImport) {
  TMForm& form = Abrir();
  dialogos_.respuestas.push_back(saga_);
  QTest::mouseClick(form.BImportar, Qt::LeftButton);
  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Importar " + Utf8(saga_)}));
  EXPECT_TRUE(BotonesInactivos());
}

// The exception's text reaches the error box. The cursor is restored, and both buttons are enabled
// again so the direction can be retried.
TEST_F(Dialogo, FailedExportLeavesNoHourglassAndShowsTheErrorOverTheDialog) {
  TMForm& form = Abrir();
  dialogos_.respuestas.push_back(saga_);
  transferencias_.fallaEn = "Exportar";
  QTest::mouseClick(form.BExportar, Qt::LeftButton);
  EXPECT_EQ(dialogos_.errores, (std::vector<QString>{"No se puede crear la tabla 'ASIGNOMT'"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(BotonesActivos());
}

// No answer is queued, so the dialog counts as cancelled. Only the request is checked: its title,
// the starting folder passed in EntornoQt, and the visible form as its parent.
TEST_F(Dialogo, FileDialogCarriesItsSettingsAndStandsOverTheVisibleDialog) {
  TMForm& form = Abrir();
  QTest::mouseClick(form.BExportar, Qt::LeftButton);
  ASSERT_EQ(dialogos_.pedidos.size(), 1u);
  EXPECT_EQ(dialogos_.pedidos[0].titulo, "Archivo XML");
  EXPECT_EQ(dialogos_.pedidos[0].carpetaInicial, carpeta_.Path());
  EXPECT_EQ(dialogos_.padres[0], &form);
}

TEST_F(Dialogo, EscapeDoesNotCloseTheDialog) {
  TMForm& form = Abrir();
  QTest::keyClick(form.BExportar, Qt::Key_Escape);
  EXPECT_FALSE(form.Cerrado());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(Dialogo, SalirClosesTheDialog) {
  TMForm& form = Abrir();
  QTest::mouseClick(form.BClose, Qt::LeftButton);
  EXPECT_TRUE(form.Cerrado());
  EXPECT_FALSE(form.isVisible());
}

// There are five F1 presses: one on each of the four controls and one on the form itself. Each
// asks for topic 1, while a click on Button1 asks for the contents.
TEST_F(Dialogo, F1OnAnyControlAsksForContextOneAndTheButtonForTheContents) {
  TMForm& form = Abrir();
  for (QWidget* control : std::vector<QWidget*>{form.BExportar, form.BImportar, form.BClose, form.Button1}) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
  }
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(ayuda_.llamadas, std::vector<std::string>(5, "Tema 1"));

  ayuda_.llamadas.clear();
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(ayuda_.llamadas, (std::vector<std::string>{"Contenido"}));
}

// The handle word is read as hexadecimal, so "1A04C2" becomes 0x1A04C2. Crear alone docks the
// form, and the frameless flag is already set when it docks. Mostrar then runs the export before
// the form is shown, so the file dialog gets no parent. The form closes afterwards and the status
// is written with CRLF line ends.
TEST_F(Dialogo, AutomatedRunDocksFramelessAndRunsBeforeTheDialogShows) {
  dialogos_.respuestas.push_back(saga_);
  bool visibleDurante = true;
  transferencias_.durante = [&] { visibleDurante = form_->isVisible(); };

  TMForm& form = Crear({"exportar", "1A04C2"});
  EXPECT_EQ(ventanas_.acopladas, (std::vector<std::uint32_t>{0x1A04C2}));
  EXPECT_TRUE(ventanas_.banderasAlAcoplar.testFlag(Qt::FramelessWindowHint));
  form.Mostrar();

  ASSERT_EQ(dialogos_.padres.size(), 1u);
  EXPECT_EQ(dialogos_.padres[0], nullptr);  // nothing to stand over yet
  EXPECT_FALSE(visibleDurante);
  EXPECT_TRUE(form.Cerrado());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

// A lowercase handle is accepted too. "ver" runs nothing and shows the docked, frameless dialog,
// and closing it with Salir writes 0.
TEST_F(Dialogo, AutomatedWithAnUnknownWordShowsFramelessAndSalirWritesZero) {
  TMForm& form = Abrir({"ver", "1a04c2"});
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  QTest::mouseClick(form.BClose, Qt::LeftButton);
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

// Docked and shown (a word that runs nothing, or after a failed direction),
// the dialog lies centred in the parent window's inside, never above or left
// of it; the screen's size plays no part.
struct Anfitriona {
  const char* caso;
  // tamano is the parent window's inside, or nullopt when its measures are unknown.
  std::optional<QSize> tamano;
  QPoint esperada;
};

class Colocacion : public Dialogo, public ::testing::WithParamInterface<Anfitriona> {};

TEST_P(Colocacion, DockedDialogIsCentredInTheParentsInside) {
  ventanas_.tamano = GetParam().tamano;
  TMForm& form = Abrir({"ver", "1A04C2"});
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.pos(), GetParam().esperada);
  // The dialog keeps its own 632x266 size whatever the parent's size is.
  EXPECT_EQ(form.size(), QSize(632, 266));
}

TEST_P(Colocacion, DockedDialogIsCentredAfterAFailedDirection) {
  ventanas_.tamano = GetParam().tamano;
  dialogos_.respuestas.push_back(saga_);
  transferencias_.fallaEn = "Exportar";
  TMForm& form = Abrir({"exportar", "1A04C2"});
  EXPECT_EQ(dialogos_.errores.size(), 1u);
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.pos(), GetParam().esperada);
}

// Each position is half the leftover space, truncated and raised to 0 when negative. For "Mayor"
// this is (900-632)/2 = 134 and (600-266)/2 = 167. For "Impar", 369/2 gives 184 and 67/2 gives 33.
// For "MasEstrecha", 500-632 is negative, so x becomes 0, and y is (700-266)/2 = 217.
INSTANTIATE_TEST_SUITE_P(
    Tamanos, Colocacion,
    ::testing::Values(Anfitriona{"Mayor", QSize(900, 600), QPoint(134, 167)},
                      Anfitriona{"Impar", QSize(1001, 333), QPoint(184, 33)},
                      Anfitriona{"Justa", QSize(632, 266), QPoint(0, 0)},
                      Anfitriona{"MasEstrecha", QSize(500, 700), QPoint(0, 217)},
                      Anfitriona{"MasBaja", QSize(800, 200), QPoint(84, 0)},
                      Anfitriona{"SinMedidas", std::nullopt, QPoint(0, 0)}),
    [](const auto& info) { return std::string(info.param.caso); });

// "7FFFFFF0" is a number, but the scripted windows report no such window. "XYZ" is no number at
// all. The same fixture form is replaced on each pass, and neither word docks the form.
TEST_F(Dialogo, HandleNamingNoWindowOrNoNumberKeepsTheFrame) {
  ventanas_.existe = false;
  for (const char* handle : {"7FFFFFF0", "XYZ"}) {
    TMForm& form = Abrir({"ver", handle});
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint)) << handle;
    EXPECT_TRUE(form.isVisible()) << handle;
  }
  EXPECT_TRUE(ventanas_.acopladas.empty());
}

// Runs `mientras` once the window a click opens is the active modal one,
// then closes it, so that the click returns. The probe lives as long as
// what it returns.
std::unique_ptr<QTimer> AlAbrirse(std::function<void(VentanaDatosAnteriores&)> mientras) {
  // The click returns only after the window it opens is closed. So the check runs from a timer
  // that ticks every 10 ms inside that window's own event loop.
  auto sondeo = std::make_unique<QTimer>();
  QTimer* propio = sondeo.get();
  // The lambda holds the timer's raw pointer, so the returned unique_ptr must outlive the wait.
  QObject::connect(propio, &QTimer::timeout, [propio, mientras = std::move(mientras)] {
    auto* ventana = qobject_cast<VentanaDatosAnteriores*>(QApplication::activeModalWidget());
    // Ticks that come before the window opens find no modal widget and simply wait for the next
    // tick.
    if (ventana == nullptr) return;
    // Stopping the timer first makes mientras run only once, even while the window is still open.
    propio->stop();
    mientras(*ventana);
    ventana->accept();
  });
  sondeo->start(10);
  return sondeo;
}

// --- The way back: "Datos anteriores" ----------------------------------------

// The bottom band's button and its Alt+D open the window modal to the
// dialog, over it.
TEST_F(Dialogo, TheButtonAndAltDOpenTheWindowOverTheDialog) {
  TMForm& form = Crear();
  form.Mostrar();
  // Each way of opening is tried in turn, and SCOPED_TRACE names the one that failed.
  for (const auto& [como, abrir] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"clic", [&] { QTest::mouseClick(form.BDatosAnteriores, Qt::LeftButton); }},
           {"Alt+D", [&] { QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::AltModifier); }}}) {
    SCOPED_TRACE(como);
    // Alt+D reaches the form only while its window is active, so each pass activates it again and
    // waits for that.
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
TEST_F(Dialogo, TheParameterOpensOnlyTheWindowAndEndsWithIt) {
  // padre starts as the form and dialogoVisible starts as true, so the null and false read later
  // prove what the window actually saw.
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
TEST_F(Dialogo, FinalMessageCarriesItsNoteAndLiesOverMirvanesWindowWhenDocked) {
  // A saved copy in the result is what adds the note about returning to the earlier data.
  transferencias_.resultado.copia = pontexa::transferencia::CopiaGuardada{carpeta_ / "copias" / "c1", 1, {}, {}};
  ventanas_.tamano = QSize(900, 600);
  dialogos_.respuestas.push_back(saga_);
  TMForm& form = Crear({"exportar", "1A04C2"});
  form.Mostrar();
  ASSERT_EQ(dialogos_.mensajes, (std::vector<QString>{"Proceso finalizado"}));
  EXPECT_EQ(dialogos_.notas.front(), QString::fromUtf8("Se ha guardado una copia de lo que había antes. Para volver a "
                                                       "ello: «Datos anteriores» de Pontexa, en el menú de su escritorio."));
  // Docked and hidden, the box is given the rectangle of Mirvane's window to lie over.
  EXPECT_EQ(dialogos_.sobre.front(), QRect(40, 30, 900, 600));

  // By hand, the box stands over the visible dialog, by its parent.
  dialogos_ = DialogosGuionados{};
  dialogos_.respuestas.push_back(saga_);
  QTest::mouseClick(Abrir().BExportar, Qt::LeftButton);
  ASSERT_EQ(dialogos_.sobre.size(), 1u);
  EXPECT_FALSE(dialogos_.sobre.front().isValid());
  EXPECT_EQ(dialogos_.notas.front(), QString::fromUtf8("Se ha guardado una copia de lo que había antes. Para volver a "
                                                       "ello: «Datos anteriores», en este diálogo."));
}

}  // namespace
