#include "app/navegador_de_wine.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <vector>

namespace pontexa::app {

namespace {

// Where winebrowser's and xdg-open's programs are found: a Windows program
// does not see the desktop's PATH, so its usual folders.
constexpr const char* kCarpetasDeProgramas[] = {"/usr/local/bin", "/usr/bin", "/bin", "/snap/bin",
                                                "/var/lib/flatpak/exports/bin"};

// The graphical browsers xdg-open tries by name when the desktop names none
// (Debian's x-www-browser first, which every graphical browser provides).
constexpr const char* kNavegadoresDeXdgOpen[] = {"x-www-browser", "firefox",  "firefox-esr", "iceweasel",
                                                 "seamonkey",     "mozilla",  "epiphany",    "konqueror",
                                                 "chromium",      "chromium-browser", "google-chrome"};

std::string SinBlancos(std::string_view texto) {
  const std::size_t inicio = texto.find_first_not_of(" \t\r\n");
  if (inicio == std::string_view::npos) return {};
  const std::size_t fin = texto.find_last_not_of(" \t\r\n");
  return std::string(texto.substr(inicio, fin - inicio + 1));
}

std::vector<std::string> Partes(std::string_view texto, char separador) {
  std::vector<std::string> partes;
  std::size_t desde = 0;
  while (desde <= texto.size()) {
    const std::size_t fin = std::min(texto.find(separador, desde), texto.size());
    if (std::string parte = SinBlancos(texto.substr(desde, fin - desde)); !parte.empty()) partes.push_back(parte);
    desde = fin + 1;
  }
  return partes;
}

std::optional<std::string> Programa(const std::string& nombre, const EscritorioLinux& escritorio) {
  if (nombre.find('/') != std::string::npos) {
    return escritorio.existe(nombre) ? std::optional<std::string>(nombre) : std::nullopt;
  }
  for (const char* carpeta : kCarpetasDeProgramas) {
    const std::string ruta = std::string(carpeta) + "/" + nombre;
    if (escritorio.existe(ruta)) return ruta;
  }
  return std::nullopt;
}

std::string Nombre(const std::string& ruta) { return ruta.substr(ruta.find_last_of('/') + 1); }

// A variable's folders, or the default ones where it is unset or empty.
std::vector<std::string> Carpetas(const EscritorioLinux& escritorio, const char* variable,
                                  const std::string& porOmision) {
  const std::optional<std::string> valor = escritorio.variable(variable);
  return Partes(valor && !valor->empty() ? *valor : porOmision, ':');
}

// Whether a MIME list (mimeapps.list, defaults.list, mimeinfo.cache) gives
// an application for HTML pages, outside its removed associations.
bool NombraAplicacionHtml(const std::string& lista) {
  std::istringstream lineas(lista);
  bool quitadas = false;
  for (std::string linea; std::getline(lineas, linea);) {
    linea = SinBlancos(linea);
    if (!linea.empty() && linea.front() == '[') {
      quitadas = linea == "[Removed Associations]";
    } else if (!quitadas && linea.rfind("text/html=", 0) == 0 && !SinBlancos(linea.substr(10)).empty()) {
      return true;
    }
  }
  return false;
}

bool XdgOpenTieneNavegador(const EscritorioLinux& escritorio) {
  if (const std::optional<std::string> navegador = escritorio.variable("BROWSER"); navegador && !navegador->empty()) {
    return true;
  }
  for (const char* nombre : kNavegadoresDeXdgOpen) {
    if (Programa(nombre, escritorio)) return true;
  }
  const std::string casa = escritorio.variable("HOME").value_or("");
  std::vector<std::string> listas;
  std::vector<std::string> configuracion = Carpetas(escritorio, "XDG_CONFIG_HOME", casa.empty() ? "" : casa + "/.config");
  for (const std::string& carpeta : Carpetas(escritorio, "XDG_CONFIG_DIRS", "/etc/xdg")) configuracion.push_back(carpeta);
  for (const std::string& carpeta : configuracion) listas.push_back(carpeta + "/mimeapps.list");
  std::vector<std::string> datos = Carpetas(escritorio, "XDG_DATA_HOME", casa.empty() ? "" : casa + "/.local/share");
  for (const std::string& carpeta : Carpetas(escritorio, "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    datos.push_back(carpeta);
  }
  for (const std::string& carpeta : datos) {
    for (const char* archivo : {"mimeapps.list", "defaults.list", "mimeinfo.cache"}) {
      listas.push_back(carpeta + "/applications/" + archivo);
    }
  }
  for (const std::string& lista : listas) {
    if (const std::optional<std::string> texto = escritorio.leer(lista); texto && NombraAplicacionHtml(*texto)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool WinebrowserMuestraPaginas(const std::optional<std::string>& navegadores, const EscritorioLinux& escritorio) {
  for (const std::string& candidato : Partes(navegadores.value_or(kNavegadoresDeWine), ',')) {
    // A program and maybe its options: the program is what must exist.
    const std::optional<std::string> programa = Programa(candidato.substr(0, candidato.find(' ')), escritorio);
    if (!programa) continue;
    // winebrowser stops at the first it can start; xdg-open starts even
    // where it then finds nothing to open the page with.
    return Nombre(*programa) != "xdg-open" || XdgOpenTieneNavegador(escritorio);
  }
  return false;
}

}  // namespace pontexa::app
