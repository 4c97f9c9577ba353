#include "app/qt/dialogos_qt.h"

#include <algorithm>

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QTextEdit>
#include <QTreeView>

#include "app/aplicacion.h"
#include "app/lineas_de_caja.h"
#include "app/qt/rutas.h"

namespace pontexa::app {

namespace {

// The columns of Qt's file model.
enum Columna { kNombre = 0, kTamano = 1, kTipo = 2, kFecha = 3 };

// The file list in Spanish whatever the desktop's language: Qt's file model
// writes sizes and dates in the system's locale, and its word for a folder
// ("Folder") has no Spanish translation in Qt's catalogue. The types of files
// come from the MIME database in the application's language (Spanish).
class ListaEnEspanol : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& indice, int rol) const override {
    const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (rol != Qt::DisplayRole || archivos == nullptr || !indice.isValid()) {
      return QIdentityProxyModel::data(indice, rol);
    }
    const QModelIndex origen = mapToSource(indice);
    const QFileInfo info = archivos->fileInfo(origen);
    const QLocale espanol;
    switch (indice.column()) {
      case kTamano:
        if (info.isFile()) return espanol.formattedDataSize(info.size());
        break;
      case kTipo:
        if (info.isRoot()) return QStringLiteral("Unidad");
        if (info.isDir()) return QStringLiteral("Carpeta");
        break;
      case kFecha:
        return espanol.toString(archivos->lastModified(origen), QLocale::ShortFormat);
      default:
        break;
    }
    return QIdentityProxyModel::data(indice, rol);
  }
};

// Columns as wide as their heading and their entries, the name taking what is
// left; the places on the left as wide as their names.
void ColumnasEnteras(QFileDialog& dialogo) {
  if (auto* lista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* cabecera = lista->header();
    cabecera->setStretchLastSection(false);
    cabecera->setSectionResizeMode(kNombre, QHeaderView::Stretch);
    for (int columna : {kTamano, kTipo, kFecha}) cabecera->setSectionResizeMode(columna, QHeaderView::ResizeToContents);
  }
  auto* lugares = dialogo.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* division = dialogo.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (lugares != nullptr && division != nullptr && division->count() == 2) {
    const int ancho = lugares->sizeHintForColumn(0) + 2 * lugares->frameWidth() + 8;
    QList<int> anchos = division->sizes();
    const int total = anchos[0] + anchos[1];
    anchos[0] = std::max(anchos[0], ancho);
    anchos[1] = std::max(0, total - anchos[0]);
    division->setSizes(anchos);
  }
}

// Qt's dialog is about 600 pixels wide, too narrow for the Spanish headings
// ("Última modificación") beside a name.
constexpr int kAnchoDialogoArchivo = 780;
constexpr int kAltoDialogoArchivo = 460;

// A window manager's title bar: an icon, the title and three buttons. Qt
// leaves 50 pixels beside the title, which cut "Pontexa" to "Po…xa": room
// here for a 24-pixel icon, three 32-pixel buttons and margins, with the
// title in a bold font a fifth larger than the box's.
constexpr int kBarraDeTituloSinTexto = 160;

// What a message box puts beside its text's label: its icon and margins.
constexpr int kMargenDeLaCaja = 120;

// The details' area: columns and lines of its fixed-width font.
constexpr int kColumnasDeDetalles = 100;
constexpr int kLineasDeDetalles = 20;

int AnchoParaElTitulo(const QMessageBox& caja) {
  QFont fuente = caja.font();
  fuente.setBold(true);
  fuente.setPixelSize(QFontInfo(caja.font()).pixelSize() * 6 / 5);
  return QFontMetrics(fuente).horizontalAdvance(caja.windowTitle()) + kBarraDeTituloSinTexto;
}

// As wide as the text's widest line, so that Qt, which would break a line
// wherever Unicode allows (inside a path too), breaks none; within the
// screen, where a path longer than it is has to break after all.
int AnchoDeLasLineas(const QLabel& etiqueta, const QString& lineas, const QWidget* padre) {
  const QFontMetrics medidas(etiqueta.font());
  int ancho = 0;
  for (const QString& linea : lineas.split(QLatin1Char('\n'))) ancho = std::max(ancho, medidas.horizontalAdvance(linea));
  // A character's worth more: what the label keeps inside its edges.
  ancho += medidas.averageCharWidth();
  const QScreen* pantalla = padre != nullptr ? padre->screen() : QGuiApplication::primaryScreen();
  if (pantalla != nullptr) ancho = std::min(ancho, pantalla->availableGeometry().width() - kMargenDeLaCaja);
  return ancho;
}

}  // namespace

std::unique_ptr<QFileDialog> CrearDialogoArchivo(QWidget* padre, const OpcionesArchivo& opciones) {
  auto dialogo = std::make_unique<QFileDialog>(padre, QString::fromStdString(opciones.titulo));
  dialogo->setAcceptMode(QFileDialog::AcceptOpen);
  // The chosen file need not exist; the caller checks.
  dialogo->setFileMode(QFileDialog::AnyFile);
  dialogo->setNameFilter(QString::fromStdString(opciones.filtro));
  dialogo->setDefaultSuffix(QString::fromStdString(opciones.extension));
  const QString carpeta = TextoDe(opciones.carpetaInicial);
  if (!carpeta.isEmpty() && QDir(carpeta).exists()) dialogo->setDirectory(carpeta);
  // Only Qt's own dialog takes these; a desktop's native one speaks the
  // desktop's language and sizes itself.
  dialogo->setProxyModel(new ListaEnEspanol(dialogo.get()));
  ColumnasEnteras(*dialogo);
  dialogo->resize(dialogo->size().expandedTo(QSize(kAnchoDialogoArchivo, kAltoDialogoArchivo)));
  return dialogo;
}

std::unique_ptr<QMessageBox> CrearCaja(QWidget* padre, QMessageBox::Icon icono, const QString& texto) {
  // Broken at blanks by the program, and never taken for rich text: a
  // message may quote a value or a name with '<' in it.
  const QString lineas = QString::fromStdString(PartirEnLineas(texto.toStdString()));
  auto caja = std::make_unique<QMessageBox>(icono, QString::fromUtf8(kTituloAplicacion), lineas, QMessageBox::Ok, padre);
  caja->setTextFormat(Qt::PlainText);
  // The box sizes itself from its layout whenever it is shown or laid out
  // again (details added, say); the text's label stays, and with it this.
  if (auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    etiqueta->setMinimumWidth(std::max(AnchoParaElTitulo(*caja), AnchoDeLasLineas(*etiqueta, lineas, padre)));
  }
  return caja;
}

std::optional<std::filesystem::path> DialogosQt::PedirArchivo(QWidget* padre, const OpcionesArchivo& opciones) {
  const std::unique_ptr<QFileDialog> dialogo = CrearDialogoArchivo(padre, opciones);
  if (dialogo->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList elegidos = dialogo->selectedFiles();
  if (elegidos.isEmpty()) return std::nullopt;
  return RutaDe(elegidos.front());
}

QFont FuenteFija(const QFont& delEscritorio) {
  if (QFontInfo(delEscritorio).fixedPitch()) return delEscritorio;
  // Some desktops name as their fixed font one that is not: a monospace
  // family asked for by its kind, else any the system has.
  QFont pedida(QStringLiteral("monospace"));
  pedida.setStyleHint(QFont::TypeWriter);
  pedida.setFixedPitch(true);
  if (delEscritorio.pointSizeF() > 0) pedida.setPointSizeF(delEscritorio.pointSizeF());
  if (QFontInfo(pedida).fixedPitch()) return pedida;
  for (const QString& familia : QFontDatabase::families()) {
    if (!QFontDatabase::isFixedPitch(familia)) continue;
    pedida.setFamily(familia);
    if (QFontInfo(pedida).fixedPitch()) return pedida;
  }
  return delEscritorio;
}

std::unique_ptr<QMessageBox> CrearCajaConDetalles(QWidget* padre, const QString& texto, const QString& detalles) {
  auto caja = CrearCaja(padre, QMessageBox::NoIcon, texto);
  if (detalles.isEmpty()) return caja;
  caja->setDetailedText(detalles);
  if (auto* area = caja->findChild<QTextEdit*>()) {
    area->setFont(FuenteFija(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    area->setLineWrapMode(QTextEdit::NoWrap);
    // Wide enough for most of a warning's line (the box takes its width from
    // its text's label), high enough for a screenful of them.
    const QFontMetrics medidas(area->font());
    // Qt fixes the area's height at 100 pixels, five lines of a report.
    area->setFixedHeight(medidas.lineSpacing() * kLineasDeDetalles + 2 * area->frameWidth());
    if (auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      etiqueta->setMinimumWidth(
          std::max(etiqueta->minimumWidth(), medidas.horizontalAdvance(QLatin1Char('x')) * kColumnasDeDetalles));
    }
  }
  return caja;
}

void AnadirNota(QMessageBox& caja, const QString& nota) {
  if (nota.isEmpty()) return;
  const QString lineas = QString::fromStdString(PartirEnLineas(nota.toStdString()));
  caja.setInformativeText(lineas);
  if (auto* etiqueta = caja.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    // Plain text, as the box's own: a path may hold '<'.
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setMinimumWidth(AnchoDeLasLineas(*etiqueta, lineas, caja.parentWidget()));
  }
}

namespace {

// Moves the box it watches, each time it is shown or grows, to lie centred
// over its area and within that area's screen.
class Colocador : public QObject {
 public:
  Colocador(QMessageBox& caja, const QRect& sobre) : QObject(&caja), caja_(caja), sobre_(sobre) {
    caja.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto == &caja_ && (evento->type() == QEvent::Show || evento->type() == QEvent::Resize)) Colocar();
    return false;
  }

 private:
  void Colocar() {
    const QSize tamano = caja_.frameGeometry().size();
    const QScreen* pantalla = QGuiApplication::screenAt(sobre_.center());
    if (pantalla == nullptr) pantalla = QGuiApplication::primaryScreen();
    QPoint lugar = sobre_.center() - QPoint(tamano.width() / 2, tamano.height() / 2);
    if (pantalla != nullptr) {
      const QRect area = pantalla->availableGeometry();
      lugar.setX(std::max(area.left(), std::min(lugar.x(), area.right() + 1 - tamano.width())));
      lugar.setY(std::max(area.top(), std::min(lugar.y(), area.bottom() + 1 - tamano.height())));
    }
    if (caja_.pos() != lugar) caja_.move(lugar);
  }

  QMessageBox& caja_;
  QRect sobre_;
};

}  // namespace

void ColocarSobre(QMessageBox& caja, const QRect& sobre) {
  if (sobre.isValid()) new Colocador(caja, sobre);
}

std::unique_ptr<QMessageBox> CrearPregunta(QWidget* padre, const QString& texto, const QString& accion) {
  auto caja = CrearCaja(padre, QMessageBox::Question, texto);
  caja->setStandardButtons(QMessageBox::NoButton);
  caja->addButton(accion, QMessageBox::AcceptRole);
  // Doing nothing is the safe answer: Enter and Escape choose it.
  QPushButton* cancelar = caja->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
  caja->setDefaultButton(cancelar);
  caja->setEscapeButton(cancelar);
  return caja;
}

void DialogosQt::Mensaje(QWidget* padre, const QRect& sobre, const app::Mensaje& mensaje) {
  const std::unique_ptr<QMessageBox> caja = CrearCajaConDetalles(padre, QString::fromStdString(mensaje.texto),
                                                                 QString::fromStdString(mensaje.detalles));
  AnadirNota(*caja, QString::fromStdString(mensaje.nota));
  ColocarSobre(*caja, sobre);
  caja->exec();
}

bool DialogosQt::Preguntar(QWidget* padre, const QString& texto, const QString& accion) {
  const std::unique_ptr<QMessageBox> caja = CrearPregunta(padre, texto, accion);
  caja->exec();
  return caja->buttonRole(caja->clickedButton()) == QMessageBox::AcceptRole;
}

void DialogosQt::Error(QWidget* padre, const QString& texto) { CrearCaja(padre, QMessageBox::Critical, texto)->exec(); }

}  // namespace pontexa::app
