// The help's means on Linux: the desktop's browser through xdg-open when the
// desktop has one, else a CHM viewer (xchm, kchmviewer). A CHM viewer comes
// last because some show the pages' HTML source rather than the pages.

#include <QProcess>
#include <QtGlobal>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "app/ayuda.h"
#include "app/qt/rutas.h"
#include "platform/error.h"
#include "platform/utf8_path.h"

namespace pontexa::app {

namespace {

std::filesystem::path Programa(const char* nombre) {
  const QString ruta = QStandardPaths::findExecutable(QLatin1String(nombre));
  return ruta.isEmpty() ? std::filesystem::path() : RutaDe(ruta);
}

// xdg-open hands a page to whatever the desktop opens HTML with, and does
// nothing useful when that is nothing. The desktop has a browser when it
// names one for HTML, when the user names one ($BROWSER), or when Debian's
// x-www-browser, which every graphical browser provides, exists.
bool HayNavegador() {
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  if (!Programa("x-www-browser").empty()) return true;
  const std::filesystem::path consulta = Programa("xdg-mime");
  if (consulta.empty()) return false;
  QProcess proceso;
  proceso.start(TextoDe(consulta), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
  if (!proceso.waitForFinished(5000)) {
    proceso.kill();
    proceso.waitForFinished(1000);
    return false;
  }
  return proceso.exitCode() == 0 && !proceso.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

std::vector<MedioDeAyuda> MediosDelSistema() {
  std::vector<MedioDeAyuda> medios;
  if (const std::filesystem::path abridor = Programa("xdg-open"); !abridor.empty() && HayNavegador()) {
    medios.push_back({MedioDeAyuda::Tipo::Navegador, abridor});
  }
  for (const char* visor : {"xchm", "kchmviewer"}) {
    if (const std::filesystem::path programa = Programa(visor); !programa.empty()) {
      medios.push_back({MedioDeAyuda::Tipo::VisorChm, programa});
    }
  }
  return medios;
}

std::string LugarEnElSistema(const std::filesystem::path& lugar) { return LugarCitado(lugar); }

void AbrirEnElSistema(const AperturaDeAyuda& apertura) {
  // Started on its own: the help stays open after the dialog ends.
  if (apertura.medio.programa.empty() ||
      !QProcess::startDetached(TextoDe(apertura.medio.programa), QStringList{TextoDe(apertura.archivo)})) {
    throw pontexa::Error("No se puede abrir la ayuda " + platform::Quoted(apertura.archivo) + " con " +
                         platform::Quoted(apertura.medio.programa));
  }
}

}  // namespace pontexa::app
