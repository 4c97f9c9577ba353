#include "app/qt/aplicacion_qt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "app/aplicacion.h"

namespace pontexa::app {

namespace {

// The words of the final message's details button. Qt's catalogue says
// "Mostrar los detalles..."; these are the dialog's own and stay Spanish
// where that catalogue is not installed. Asked before it.
class TextosPropios : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }
  QString translate(const char* contexto, const char* texto, const char* /*desambiguacion*/,
                    int /*n*/) const override {
    if (contexto == nullptr || texto == nullptr || qstrcmp(contexto, "QMessageBox") != 0) return {};
    if (qstrcmp(texto, "Show Details...") == 0) return QStringLiteral("Mostrar detalles...");
    if (qstrcmp(texto, "Hide Details...") == 0) return QStringLiteral("Ocultar detalles...");
    return {};
  }
};

}  // namespace

void PrepararAplicacion() {
  // The name, not the display name: Qt would append a display name to every
  // window caption, and the dialog's caption must stay as it is.
  QCoreApplication::setApplicationName(QString::fromUtf8(kTituloAplicacion));

  // The form speaks Spanish whatever the desktop's language, so Qt's own
  // dialogs do too ("Aceptar", "Cancelar", "Buscar en"...), with Spanish
  // dates and names of file types. Without the translations installed they
  // stay in English, which is no failure.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  auto* traductor = new QTranslator(QCoreApplication::instance());
  if (traductor->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(traductor);
  } else {
    delete traductor;
  }
  // The last one installed is asked first.
  QCoreApplication::installTranslator(new TextosPropios(QCoreApplication::instance()));

  // Liberation Sans has Arial's metrics, so the titles wrap as designed.
  // MS Sans Serif has no metric-compatible free font; its successor
  // Microsoft Sans Serif comes first, then Liberation Sans, whose widths at
  // 11 pixels are closest among what the system has.
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
}

void CursorDeEsperaEnLaAplicacion(bool activo) {
  if (!activo) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor() == nullptr) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  }
}

}  // namespace pontexa::app
