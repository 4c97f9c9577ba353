// The dialog's layout: every component's name, kind, parent, geometry and
// caption, and the settings a look at the screen would catch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "app/qt/GradientPanel.h"
#include "app/qt/MainForm.h"
#include "guion.h"

using namespace pontexa::app;
using namespace pontexa::app::prueba;

namespace {

// Each test gets a new TMForm built from the fixture's own DialogosGuionados,
// TransferenciasGuionadas, AyudaGuionada and VentanasGuionadas, with "Mirvane.ini" and "." as its
// settings file and folder, so no test sees what another did to the form.
class Componentes : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TMForm>(EntornoQt{{}, dialogos_, transferencias_, ayuda_, ventanas_, "Mirvane.ini", "."});
  }
  // These four members are declared before form_, so they are built before it and destroyed after
  // it, and the form never outlives them.
  DialogosGuionados dialogos_;
  TransferenciasGuionadas transferencias_;
  AyudaGuionada ayuda_;
  VentanasGuionadas ventanas_;
  std::unique_ptr<TMForm> form_;
};

// One row of the expected layout: padre is the parent's objectName, and geometria is relative to
// that parent, as QWidget::geometry() is.
struct Esperado {
  const char* nombre;
  const char* clase;
  const char* padre;
  QRect geometria;
  const char* texto;  // caption, or nullptr for none
};

// Three GradientPanels sit on MForm and hold the labels and buttons. The top two meet Draw3D1:
// Draw3D2 runs from y -1 to 167 and Draw3D1 starts at 168. Draw3D3 runs from x 316 to 632, which
// with Draw3D1's width of 633 is one pixel past the form's 632.
const std::vector<Esperado> kComponentes = {
    {"Draw3D1", "pontexa::app::GradientPanel", "MForm", {0, 168, 633, 97}, nullptr},
    {"Label1", "QLabel", "Draw3D1", {8, 72, 213, 13}, "Pontexa para RX40 V-1.0"},
    {"BClose", "QPushButton", "Draw3D1", {256, 32, 89, 25}, "&Salir"},
    {"Button1", "QPushButton", "Draw3D1", {265, 67, 75, 18}, "F1 AYUDA"},
    {"BDatosAnteriores", "QPushButton", "Draw3D1", {360, 32, 121, 25}, "&Datos anteriores"},
    {"Draw3D2", "pontexa::app::GradientPanel", "MForm", {0, -1, 315, 169}, nullptr},
    {"Label3", "QLabel", "Draw3D2", {24, 24, 265, 57}, "Transformar datos desde SAGA hacia Mirvane "},
    {"BExportar", "QPushButton", "Draw3D2", {96, 120, 89, 25}, "Aceptar"},
    {"Draw3D3", "pontexa::app::GradientPanel", "MForm", {316, 0, 317, 169}, nullptr},
    {"Label4", "QLabel", "Draw3D3", {8, 24, 305, 57}, "Transformar datos desde Mirvane hacia SAGA"},
    {"BImportar", "QPushButton", "Draw3D3", {96, 120, 89, 25}, "Aceptar"},
};

// Each widget is found by name anywhere under the form. Its class, parent name and geometry are
// then compared. Captions are compared only for QLabel and QPushButton, so the nullptr captions of
// the panels are never read.
TEST_F(Componentes, EachHasItsNameKindParentGeometryAndCaption) {
  for (const Esperado& e : kComponentes) {
    SCOPED_TRACE(e.nombre);
    auto* w = form_->findChild<QWidget*>(QLatin1String(e.nombre));
    // ASSERT ends the test at the first missing widget, because the lines below dereference w.
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), e.clase);
    ASSERT_NE(w->parentWidget(), nullptr);
    EXPECT_EQ(w->parentWidget()->objectName().toStdString(), e.padre);
    EXPECT_EQ(w->geometry(), e.geometria);
    if (auto* etiqueta = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(etiqueta->text().toStdString(), e.texto);
    }
    if (auto* boton = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(boton->text().toStdString(), e.texto);
    }
  }
  // The members name the same widgets.
  EXPECT_EQ(form_->BExportar, form_->findChild<QPushButton*>("BExportar"));
  EXPECT_EQ(form_->Draw3D2, form_->findChild<GradientPanel*>("Draw3D2"));
  EXPECT_EQ(form_->OpenDialogXML, form_->findChild<TOpenDialog*>("OpenDialogXML"));
}

// Equal minimum and maximum sizes fix the 632x266 client size. The flags allow a close button but
// no minimize or maximize button.
TEST_F(Componentes, DialogHasItsCaptionClientSizeAndFixedFrame) {
  EXPECT_EQ(form_->objectName(), "MForm");
  EXPECT_EQ(form_->windowTitle(), "Exportar e importar datos entre Mirvane y SAGA");
  EXPECT_EQ(form_->size(), QSize(632, 266));
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  const Qt::WindowFlags banderas = form_->windowFlags();
  EXPECT_TRUE(banderas.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(banderas.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(banderas.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form_->font().family(), "MS Sans Serif");
  EXPECT_EQ(form_->font().pixelSize(), 11);
}

// Draw3D2 and Draw3D3 share the orange-to-cream set with lime fill. Draw3D1 has its own blues, and
// its end colour doubles as its fill.
TEST_F(Componentes, PanelsCarryTheirGradientAndFillColours) {
  struct Colores {
    GradientPanel* panel;
    QColor inicio, medio, fin, relleno;
  };
  const QColor naranja(249, 211, 125), crema(255, 238, 221), lima(0, 255, 0);
  for (const Colores& c : std::vector<Colores>{
           {form_->Draw3D1, {194, 205, 254}, {207, 242, 254}, {204, 216, 230}, {204, 216, 230}},
           {form_->Draw3D2, naranja, Qt::white, crema, lima},
           {form_->Draw3D3, naranja, Qt::white, crema, lima}}) {
    SCOPED_TRACE(c.panel->objectName().toStdString());
    EXPECT_EQ(c.panel->Inicio(), c.inicio);
    EXPECT_EQ(c.panel->Medio(), c.medio);
    EXPECT_EQ(c.panel->Fin(), c.fin);
    EXPECT_EQ(c.panel->ColorRelleno(), c.relleno);
  }
  // Painted top to bottom: start colour at the top, end colour at the bottom.
  const QImage imagen = form_->Draw3D2->grab().toImage();
  const QColor arriba(imagen.pixel(2, 0)), abajo(imagen.pixel(2, imagen.height() - 1));
  // Only green and blue are compared, with their differences summed: an arriba pixel of green 209
  // and blue 127 scores 2+2=4 and still passes.
  EXPECT_LE(std::abs(arriba.green() - 211) + std::abs(arriba.blue() - 125), 4);
  EXPECT_LE(std::abs(abajo.green() - 238) + std::abs(abajo.blue() - 221), 4);
}

// Both titles wrap and leave autoFillBackground off, so the panel's gradient shows behind the
// text. The three action buttons carry icons, the help button none.
TEST_F(Componentes, LabelsAndButtonsCarryTheirFontsColoursAndGlyphs) {
  for (QLabel* titulo : {form_->Label3, form_->Label4}) {
    EXPECT_EQ(titulo->font().family(), "Arial");
    EXPECT_EQ(titulo->font().pixelSize(), 16);
    EXPECT_TRUE(titulo->font().bold());
    EXPECT_TRUE(titulo->wordWrap());
    EXPECT_FALSE(titulo->autoFillBackground());
  }
  EXPECT_TRUE(form_->Label1->font().bold());
  EXPECT_EQ(form_->Label1->font().pixelSize(), 11);
  EXPECT_EQ(form_->Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(form_->Label1->autoFillBackground());

  EXPECT_FALSE(form_->BExportar->icon().isNull());
  EXPECT_FALSE(form_->BImportar->icon().isNull());
  EXPECT_FALSE(form_->BClose->icon().isNull());
  EXPECT_TRUE(form_->Button1->icon().isNull());
  EXPECT_TRUE(form_->BExportar->isDefault());
}

// Lime (0,255,0) is the fill colour of Draw3D2 and Draw3D3. None of the four buttons may carry it
// in its Window, Button or Base role.
TEST_F(Componentes, OkButtonsShowAGreenCheckMarkAndNoRimOfThePanelColour) {
  const QColor lima(0, 255, 0);
  for (QPushButton* boton : {form_->BExportar, form_->BImportar, form_->BClose, form_->Button1}) {
    SCOPED_TRACE(boton->objectName().toStdString());
    for (QPalette::ColorRole papel : {QPalette::Window, QPalette::Button, QPalette::Base}) {
      EXPECT_NE(boton->palette().color(papel), lima) << papel;
    }
  }
  // The glyph is drawn by the form: mostly green strokes, not the style's arrow.
  const QImage glifo = form_->BExportar->icon().pixmap(16, 16).toImage();
  int verdes = 0, otros = 0;
  for (int y = 0; y < glifo.height(); ++y) {
    for (int x = 0; x < glifo.width(); ++x) {
      const QColor c = glifo.pixelColor(x, y);
      // Pixels under half opacity are skipped. Any other pixel counts as green when green exceeds
      // twice the larger of red and blue: (0,160,40) is green since 160 > 80, while (100,150,100)
      // is not, since 150 < 200.
      if (c.alpha() < 128) continue;
      (c.green() > 2 * std::max(c.red(), c.blue()) ? verdes : otros)++;
    }
  }
  // The 16x16 glyph needs more than 15 green pixels and no pixel of any other colour.
  EXPECT_GT(verdes, 15);
  EXPECT_EQ(otros, 0);
  // And a painted button shows no lime pixel anywhere.
  form_->show();
  const QImage boton = form_->BExportar->grab().toImage();
  // ASSERT stops at the first lime pixel and reports its x,y, so there is one failure, not one per
  // pixel.
  for (int y = 0; y < boton.height(); ++y) {
    for (int x = 0; x < boton.width(); ++x) ASSERT_NE(boton.pixelColor(x, y), lima) << x << "," << y;
  }
}

// The test runs only where Liberation Sans resolves to itself. Label3's font must then resolve to
// the same family as a plain "Arial" request, and that family must be Arial or Liberation Sans.
TEST_F(Componentes, MissingFontsGetMetricCompatibleStandIns) {
  if (QFontInfo(QFont("Liberation Sans")).family() != "Liberation Sans") {
    GTEST_SKIP() << "fonts-liberation is not installed";
  }
  EXPECT_EQ(QFontInfo(form_->Label3->font()).family(), QFontInfo(QFont("Arial")).family());
  const QString arial = QFontInfo(form_->Label3->font()).family();
  EXPECT_TRUE(arial == "Arial" || arial == "Liberation Sans") << arial.toStdString();
  const QString sans = QFontInfo(form_->font()).family();
  EXPECT_TRUE(sans == "MS Sans Serif" || sans == "Microsoft Sans Serif" || sans == "Liberation Sans")
      << sans.toStdString();
}

// Starting at BClose, the loop follows nextInFocusChain and skips NoFocus widgets, collecting five
// names. The last step moves w past the fifth name, and the check that w is back at BClose shows
// these five form the whole cycle.
TEST_F(Componentes, TabOrderRunsLowerPanelThenLeftThenRight) {
  std::vector<std::string> orden;
  QWidget* w = form_->BClose;
  for (int i = 0; i < 5; ++i) {
    orden.push_back(w->objectName().toStdString());
    do {
      w = w->nextInFocusChain();
    } while (w->focusPolicy() == Qt::NoFocus);
  }
  // "Datos anteriores" in the lower panel, after the help.
  EXPECT_EQ(orden, (std::vector<std::string>{"BClose", "Button1", "BDatosAnteriores", "BExportar", "BImportar"}));
  EXPECT_EQ(w, form_->BClose);
}

}  // namespace
