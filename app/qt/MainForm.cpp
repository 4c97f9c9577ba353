/*
 * Builds the main dialog as a fixed pixel layout of three gradient panels and five buttons, and
 * answers the form logic's Vista requests through the dialogs, help and native-window services in
 * entorno_. The constructor creates the components first, then the Formulario logic, then calls
 * FormCreate. Button clicks, a bare F1 and every close are passed on to that logic through
 * logica_. Mostrar runs FormShow before anything appears, and stops there if that closed the
 * dialog or asked only for the Datos anteriores window. Once Acoplar docks the dialog, anfitriona_
 * drives centring inside the host window and the placing of boxes over it while the dialog is
 * hidden.
 */
#include "app/qt/MainForm.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/aplicacion.h"
#include "app/ayuda.h"
#include "app/qt/GradientPanel.h"
#include "app/qt/aplicacion_qt.h"
#include "app/qt/datos_anteriores_qt.h"
#include "app/qt/ventanas_nativas.h"

namespace pontexa::app {

namespace {

const QColor kGradienteInferior[] = {QColor(194, 205, 254), QColor(207, 242, 254), QColor(204, 216, 230)};
const QColor kRellenoInferior(204, 216, 230);
const QColor kGradienteSuperior[] = {QColor(249, 211, 125), QColor(255, 255, 255), QColor(255, 238, 221)};
const QColor kRellenoSuperior(0, 255, 0);

// Sized in pixels, like every geometry in this file, so the text keeps its size relative to the
// fixed layout.
QFont FuenteDelDialogo(bool negrita = false) {
  QFont fuente(QStringLiteral("MS Sans Serif"));
  fuente.setPixelSize(11);
  fuente.setBold(negrita);
  return fuente;
}

QFont FuenteDeTitulo() {
  QFont fuente(QStringLiteral("Arial"));
  fuente.setPixelSize(16);
  fuente.setBold(true);
  return fuente;
}

// The OK kind's glyph: a green check mark. No style offers one (their "OK"
// icon is a return arrow or nothing), so it is drawn here.
QIcon MarcaDeVerificacion() {
  // A QPixmap starts with undefined contents, so it is cleared to transparent before the stroke is
  // drawn.
  QPixmap mapa(16, 16);
  mapa.fill(Qt::transparent);
  QPainter pintor(&mapa);
  pintor.setRenderHint(QPainter::Antialiasing);
  QPainterPath trazo;
  trazo.moveTo(2.5, 8.5);
  trazo.lineTo(6.5, 12.5);
  trazo.lineTo(13.5, 3.5);
  pintor.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  pintor.drawPath(trazo);
  return QIcon(mapa);
}

QPushButton* CrearBoton(QWidget* padre, const char* nombre, const QString& texto, const QIcon& icono,
                        QRect geometria) {
  auto* boton = new QPushButton(texto, padre);
  boton->setObjectName(QLatin1String(nombre));
  if (!icono.isNull()) boton->setIcon(icono);
  boton->setGeometry(geometria);
  return boton;
}

QLabel* CrearEtiqueta(QWidget* padre, const char* nombre, const QString& texto, QRect geometria) {
  auto* etiqueta = new QLabel(texto, padre);
  etiqueta->setObjectName(QLatin1String(nombre));
  etiqueta->setGeometry(geometria);
  etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return etiqueta;
}

GradientPanel* CrearPanel(QWidget* padre, const char* nombre, QRect geometria, const QColor (&gradiente)[3],
                          const QColor& relleno) {
  auto* panel = new GradientPanel(padre);
  panel->setObjectName(QLatin1String(nombre));
  panel->setGeometry(geometria);
  panel->SetGradiente(gradiente[0], gradiente[1], gradiente[2]);
  panel->SetColorRelleno(relleno);
  return panel;
}

}  // namespace

TMForm::TMForm(EntornoQt entorno, VistaDeLaLogica vista) : QDialog(nullptr), entorno_(std::move(entorno)) {
  setObjectName(QStringLiteral("MForm"));
  // Components come before the logic: Vista methods the logic can call, such as
  // ActivarTransferencias, reach the buttons created here.
  CrearComponentes();
  // A given vista is handed the dialog and returns the Vista the logic will talk to; an empty one
  // leaves the logic talking to the dialog itself.
  Vista& deLaLogica = vista ? vista(*this) : *this;
  // The logic gets only these four parts of the environment; the dialogs, help and native windows
  // stay with the view and are reached through its Vista methods.
  logica_.emplace(deLaLogica, Entorno{entorno_.parametros, entorno_.transferencias, entorno_.archivoEstado,
                                      entorno_.carpetaInicial});
  logica_->FormCreate();
}

TMForm::~TMForm() = default;

void TMForm::CrearComponentes() {
  setWindowTitle(QStringLiteral("Exportar e importar datos entre Mirvane y SAGA"));
  // A fixed dialog frame: a close box, no minimize or maximize box, no resizing.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kAnchoDialogo, kAltoDialogo);
  setFont(FuenteDelDialogo());
  QPalette paleta = palette();
  // The background takes the button colour and shows only where no panel covers it, such as the
  // one-pixel column at x 315 between Draw3D2 (0 to 314) and Draw3D3 (from 316).
  paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
  setPalette(paleta);
  setAutoFillBackground(true);

  Draw3D1 = CrearPanel(this, "Draw3D1", QRect(0, 168, 633, 97), kGradienteInferior, kRellenoInferior);
  Label1 = CrearEtiqueta(Draw3D1, "Label1", QStringLiteral("Pontexa para RX40 V-1.0"), QRect(8, 72, 213, 13));
  Label1->setFont(FuenteDelDialogo(true));
  QPalette rojo = Label1->palette();
  rojo.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(rojo);
  BClose = CrearBoton(Draw3D1, "BClose", QStringLiteral("&Salir"),
                      style()->standardIcon(QStyle::SP_DialogCloseButton), QRect(256, 32, 89, 25));
  Button1 = CrearBoton(Draw3D1, "Button1", QStringLiteral("F1 AYUDA"), QIcon(), QRect(265, 67, 75, 18));
  BDatosAnteriores = CrearBoton(Draw3D1, "BDatosAnteriores", QStringLiteral("&Datos anteriores"), QIcon(),
                                QRect(kBotonDatosAnteriores.x, kBotonDatosAnteriores.y, kBotonDatosAnteriores.ancho,
                                      kBotonDatosAnteriores.alto));

  const QIcon marca = MarcaDeVerificacion();
  Draw3D2 = CrearPanel(this, "Draw3D2", QRect(0, -1, 315, 169), kGradienteSuperior, kRellenoSuperior);
  Label3 = CrearEtiqueta(Draw3D2, "Label3", QStringLiteral("Transformar datos desde SAGA hacia Mirvane "),
                         QRect(24, 24, 265, 57));
  BExportar = CrearBoton(Draw3D2, "BExportar", QStringLiteral("Aceptar"), marca, QRect(96, 120, 89, 25));

  Draw3D3 = CrearPanel(this, "Draw3D3", QRect(316, 0, 317, 169), kGradienteSuperior, kRellenoSuperior);
  Label4 = CrearEtiqueta(Draw3D3, "Label4", QStringLiteral("Transformar datos desde Mirvane hacia SAGA"),
                         QRect(8, 24, 305, 57));
  BImportar = CrearBoton(Draw3D3, "BImportar", QStringLiteral("Aceptar"), marca, QRect(96, 120, 89, 25));

  for (QLabel* titulo : {Label3, Label4}) {
    titulo->setFont(FuenteDeTitulo());
    titulo->setWordWrap(true);
  }
  // In a QDialog push buttons are auto-default, so while another button has focus, such as BClose
  // at start, Enter presses that one instead of BExportar.
  BExportar->setDefault(true);

  // Tab order: the lower panel first, then the two upper ones left to right.
  QWidget::setTabOrder(BClose, Button1);
  QWidget::setTabOrder(Button1, BDatosAnteriores);
  QWidget::setTabOrder(BDatosAnteriores, BExportar);
  QWidget::setTabOrder(BExportar, BImportar);
  BClose->setFocus();

  // A named object only; the file choice itself goes through entorno_.dialogos in ElegirArchivo.
  OpenDialogXML = new TOpenDialog(this);
  OpenDialogXML->setObjectName(QStringLiteral("OpenDialogXML"));

  // These lambdas dereference logica_, which is emplaced only after CrearComponentes returns, so
  // they must not fire before the constructor ends.
  connect(BExportar, &QPushButton::clicked, this, [this] { logica_->BExportarClick(); });
  connect(BImportar, &QPushButton::clicked, this, [this] { logica_->BImportarClick(); });
  // Salir goes through close(), so closeEvent still runs FormClose.
  connect(BClose, &QPushButton::clicked, this, [this] { close(); });
  connect(Button1, &QPushButton::clicked, this, [this] { logica_->Button1Click(); });
  connect(BDatosAnteriores, &QPushButton::clicked, this, [this] { logica_->BDatosAnterioresClick(); });
}

QWidget* TMForm::PadreDeDialogos() { return isVisible() ? this : nullptr; }

std::optional<std::filesystem::path> TMForm::ElegirArchivo(const OpcionesArchivo& opciones) {
  return entorno_.dialogos.PedirArchivo(PadreDeDialogos(), opciones);
}

QRect TMForm::SobreMirvane() {
  // While shown, boxes take the dialog as parent, and undocked there is nothing to lie over; then,
  // or when the host cannot be measured, the empty rectangle asks for no placement.
  if (isVisible() || !anfitriona_) return {};
  return entorno_.ventanas.EnLaPantalla(*anfitriona_).value_or(QRect());
}

void TMForm::MostrarMensaje(const Mensaje& mensaje) {
  entorno_.dialogos.Mensaje(PadreDeDialogos(), SobreMirvane(), mensaje);
}

void TMForm::MostrarError(const std::string& texto) {
  entorno_.dialogos.Error(PadreDeDialogos(), QString::fromStdString(texto));
}

void TMForm::CursorDeEspera(bool activo) { CursorDeEsperaEnLaAplicacion(activo); }

void TMForm::ActivarTransferencias(bool activas) {
  // Only the two transfer buttons; Salir, help and Datos anteriores stay usable.
  BExportar->setEnabled(activas);
  BImportar->setEnabled(activas);
}

void TMForm::Cerrar() { close(); }

bool TMForm::ExisteVentana(std::uint32_t handle) { return entorno_.ventanas.Existe(handle); }

void TMForm::Acoplar(std::uint32_t handle) {
  // The docked dialog loses its frame and title bar. anfitriona_ is set only after docking, so
  // SobreMirvane and Centrar see the host only once Acoplar is done.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  entorno_.ventanas.Acoplar(*this, handle);
  anfitriona_ = handle;
}

void TMForm::AyudaContenido() { entorno_.ayuda.Contenido(); }

void TMForm::AyudaTema(int contexto) { entorno_.ayuda.Tema(contexto); }

bool TMForm::Visible() const { return isVisible(); }

void TMForm::AbrirDatosAnteriores() {
  // Modal to the dialog and over it when it shows; on its own otherwise (its
  // own start from the desktop's menu).
  VentanaDatosAnteriores ventana(PadreDeDialogos(), entorno_.dialogos);
  ventana.exec();
}

void TMForm::Mostrar() {
  logica_->FormShow();
  // closeEvent sets cerrado_, so a FormShow that called Cerrar leaves the dialog hidden and
  // unpositioned.
  if (cerrado_) return;
  if (logica_->SoloDatosAnteriores()) {
    // The form is still hidden here, so PadreDeDialogos gives no parent. Closing afterwards runs
    // FormClose as usual.
    AbrirDatosAnteriores();
    close();
    return;
  }
  Centrar();
  show();
}

void TMForm::Centrar() {
  if (anfitriona_) {
    // Docked: within the parent window's inside, whatever the screen's size.
    // A parent that cannot be measured keeps the dialog at its top left.
    const QSize area = entorno_.ventanas.Tamano(*anfitriona_).value_or(QSize());
    // The offset is relative to the host's inside, so unlike the screen case below no origin is
    // added.
    const Desplazamiento d = app::Centrado(area.width(), area.height(), width(), height());
    move(d.x, d.y);
    return;
  }
  // The dialog's own screen, else the primary one; with neither, the dialog stays where it is.
  const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (pantalla == nullptr) return;
  const QRect area = pantalla->geometry();
  const Desplazamiento d = app::Centrado(area.width(), area.height(), width(), height());
  // The offset is added to the screen's top left: on a second screen whose geometry starts at x
  // 1920, the dialog lands on that screen and not on the first.
  move(area.topLeft() + QPoint(d.x, d.y));
}

void TMForm::keyPressEvent(QKeyEvent* event) {
  // Every control of the dialog carries the same help context.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    logica_->TeclaF1();
    return;
  }
  // No cancel button: Escape does not close the dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return;
  QDialog::keyPressEvent(event);
}

void TMForm::closeEvent(QCloseEvent* event) {
  // The close is always accepted: the logic is told through FormClose but cannot refuse it.
  logica_->FormClose();
  event->accept();
  // Set for every close, whether from Salir, Cerrar or the close box; Mostrar and Cerrado() read
  // it.
  cerrado_ = true;
  emit Cerrada();
}

}  // namespace pontexa::app
