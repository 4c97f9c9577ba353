/*
 * Builds the Datos anteriores window and lets DatosAnteriores drive it. The constructor lays out
 * the explanation, the list, the detail text and the two buttons, and wires selection and Deshacer
 * to the logic. Only then does it call Abrir, when every widget the view methods below touch
 * exists. Questions, messages and errors go to the shared Dialogos with this window as parent.
 */
#include "app/qt/datos_anteriores_qt.h"

#include <algorithm>
#include <utility>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt/aplicacion_qt.h"
#include "app/qt/dialogos.h"

namespace pontexa::app {

namespace {

// Room for the columns and a screenful of a transfer's text, within a small
// screen.
constexpr int kAncho = 920, kAlto = 600;

QString Texto(const std::string& texto) { return QString::fromStdString(texto); }

}  // namespace

// logica_ is given *this in the initialiser list, before any widget exists; Abrir at the end is
// the first call made after all of them are built.
VentanaDatosAnteriores::VentanaDatosAnteriores(QWidget* padre, Dialogos& dialogos, EntornoDeCopias entorno)
    : QDialog(padre), dialogos_(dialogos), logica_(*this, std::move(entorno)) {
  setObjectName(QStringLiteral("DatosAnteriores"));
  setWindowTitle(QString::fromUtf8(kTituloDatosAnteriores));
  setModal(true);

  Explicacion = new QLabel(this);
  Explicacion->setObjectName(QStringLiteral("Explicacion"));
  Explicacion->setWordWrap(true);
  // Plain text, so an explanation holding '<' is never read as rich text.
  Explicacion->setTextFormat(Qt::PlainText);

  Lista = new QTreeWidget(this);
  Lista->setObjectName(QStringLiteral("Lista"));
  QStringList columnas;
  for (const char* columna : kColumnasDeCopias) columnas << QString::fromUtf8(columna);
  Lista->setHeaderLabels(columnas);
  Lista->setRootIsDecorated(false);
  Lista->setUniformRowHeights(true);
  Lista->setSelectionMode(QAbstractItemView::SingleSelection);
  Lista->setAllColumnsShowFocus(true);

  Detalle = new QPlainTextEdit(this);
  Detalle->setObjectName(QStringLiteral("Detalle"));
  Detalle->setReadOnly(true);
  // Fixed width, so the warnings' indented lists line up as in the final
  // message's details.
  Detalle->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Long lines scroll sideways rather than wrap, so a wrapped line cannot break the indentation.
  Detalle->setLineWrapMode(QPlainTextEdit::NoWrap);

  BDeshacer = new QPushButton(QStringLiteral("&Deshacer"), this);
  BDeshacer->setObjectName(QStringLiteral("BDeshacer"));
  BCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
  BCerrar->setObjectName(QStringLiteral("BCerrar"));

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(BDeshacer);
  botones->addWidget(BCerrar);
  auto* disposicion = new QVBoxLayout(this);
  disposicion->addWidget(Explicacion);
  disposicion->addWidget(Lista, 2);
  // The stretches share spare height 2 to 3: of 500 spare pixels the list takes about 200 and the
  // detail about 300.
  disposicion->addWidget(Detalle, 3);
  disposicion->addLayout(botones);

  const QScreen* pantalla = padre != nullptr ? padre->screen() : QGuiApplication::primaryScreen();
  QSize tamano(kAncho, kAlto);
  // At most nine tenths of the available screen: on 800x600 the bound is 720x540, so the window
  // opens at 720x540 instead of 920x600.
  if (pantalla != nullptr) tamano = tamano.boundedTo(pantalla->availableGeometry().size() * 9 / 10);
  resize(tamano);

  // A null item, as when the list is cleared, is ignored. The row index is the index into filas,
  // because MostrarLista appends the rows in that order.
  connect(Lista, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
    if (actual != nullptr) logica_.Seleccionar(static_cast<std::size_t>(Lista->indexOfTopLevelItem(actual)));
  });
  connect(BDeshacer, &QPushButton::clicked, this, [this] { logica_.DeshacerClick(); });
  connect(BCerrar, &QPushButton::clicked, this, &QDialog::accept);

  logica_.Abrir();
  Lista->setFocus();
}

VentanaDatosAnteriores::~VentanaDatosAnteriores() = default;

void VentanaDatosAnteriores::MostrarLista(const std::string& explicacion, const std::vector<FilaDeCopia>& filas,
                                          std::optional<std::size_t> seleccionada) {
  Explicacion->setText(Texto(explicacion));
  // Filled without telling the logic, which chose the selection itself.
  const QSignalBlocker callado(Lista);
  Lista->clear();
  for (const FilaDeCopia& fila : filas) {
    auto* linea = new QTreeWidgetItem(Lista, {Texto(fila.fecha), Texto(fila.transferencia), Texto(fila.resultado),
                                              Texto(fila.avisos), Texto(fila.archivo), Texto(fila.carpeta)});
    linea->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    if (!fila.deshacible) linea->setForeground(1, QBrush(Qt::darkRed));
  }
  for (int columna = 0; columna < Lista->columnCount(); ++columna) Lista->resizeColumnToContents(columna);
  // An index past the rows, say 5 with 3 rows, or none at all, leaves no current item.
  if (seleccionada && *seleccionada < filas.size()) {
    QTreeWidgetItem* elegida = Lista->topLevelItem(static_cast<int>(*seleccionada));
    Lista->setCurrentItem(elegida);
    Lista->scrollToItem(elegida);
  }
}

void VentanaDatosAnteriores::MostrarDetalle(const std::string& texto) { Detalle->setPlainText(Texto(texto)); }

void VentanaDatosAnteriores::ActivarDeshacer(bool activo) { BDeshacer->setEnabled(activo); }

bool VentanaDatosAnteriores::Preguntar(const std::string& texto, const std::string& accion) {
  return dialogos_.Preguntar(this, Texto(texto), Texto(accion));
}

// The empty QRect asks for no placement over another window.
void VentanaDatosAnteriores::MostrarMensaje(const std::string& texto) { dialogos_.Mensaje(this, {}, {texto}); }

void VentanaDatosAnteriores::MostrarError(const std::string& texto) { dialogos_.Error(this, Texto(texto)); }

void VentanaDatosAnteriores::CursorDeEspera(bool activo) { CursorDeEsperaEnLaAplicacion(activo); }

}  // namespace pontexa::app
