// Whether winebrowser would show a page on the Linux desktop under Wine:
// the help asks before it hands the page to the shell, which reports
// success even where no browser then shows anything. The desktop here is a
// table of files and variables.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/navegador_de_wine.h"

using pontexa::app::EscritorioLinux;
using pontexa::app::WinebrowserMuestraPaginas;

namespace {

struct Escritorio {
  const char* nombre;
  std::optional<std::string> navegadores;  // winebrowser's registry value
  std::map<std::string, std::string> archivos;
  std::map<std::string, std::string> variables;
  bool muestra;
};

EscritorioLinux Ver(const Escritorio& caso) {
  return {[&](const std::string& ruta) { return caso.archivos.count(ruta) > 0; },
          [&](const std::string& ruta) -> std::optional<std::string> {
            const auto en = caso.archivos.find(ruta);
            return en == caso.archivos.end() ? std::nullopt : std::optional<std::string>(en->second);
          },
          [&](const std::string& nombre) -> std::optional<std::string> {
            const auto en = caso.variables.find(nombre);
            return en == caso.variables.end() ? std::nullopt : std::optional<std::string>(en->second);
          }};
}

class Winebrowser : public ::testing::TestWithParam<Escritorio> {};

TEST_P(Winebrowser, ShowsPagesOnlyWhereTheDesktopHasABrowser) {
  EXPECT_EQ(WinebrowserMuestraPaginas(GetParam().navegadores, Ver(GetParam())), GetParam().muestra);
}

const std::map<std::string, std::string> kHome = {{"HOME", "/home/ana"}};

INSTANTIATE_TEST_SUITE_P(
    Escritorios, Winebrowser,
    ::testing::Values(
        // Nothing at all: winebrowser finds none of its programs.
        Escritorio{"Nada", std::nullopt, {}, kHome, false},
        // xdg-open alone, with nothing to open a page with: the case where
        // F1 showed nothing and said nothing.
        Escritorio{"XdgOpenSinNavegador", std::nullopt, {{"/usr/bin/xdg-open", ""}}, kHome, false},
        Escritorio{"XdgOpenYXWwwBrowser", std::nullopt,
                   {{"/usr/bin/xdg-open", ""}, {"/usr/bin/x-www-browser", ""}}, kHome, true},
        Escritorio{"XdgOpenYFirefoxDeSnap", std::nullopt, {{"/usr/bin/xdg-open", ""}, {"/snap/bin/firefox", ""}}, kHome,
                   true},
        Escritorio{"XdgOpenYBrowser", std::nullopt, {{"/usr/bin/xdg-open", ""}},
                   {{"HOME", "/home/ana"}, {"BROWSER", "/opt/navegador"}}, true},
        // A desktop that names an application for HTML pages (Fedora's way).
        Escritorio{"XdgOpenYMimeinfo", std::nullopt,
                   {{"/usr/bin/xdg-open", ""},
                    {"/usr/share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=org.mozilla.firefox.desktop;\n"}},
                   kHome, true},
        Escritorio{"XdgOpenYMimeappsDelUsuario", std::nullopt,
                   {{"/usr/bin/xdg-open", ""},
                    {"/home/ana/.config/mimeapps.list", "[Default Applications]\ntext/html=chromium.desktop\n"}},
                   kHome, true},
        Escritorio{"XdgDataDirsPropios", std::nullopt,
                   {{"/usr/bin/xdg-open", ""},
                    {"/opt/escritorio/applications/defaults.list", "[Default Applications]\ntext/html=web.desktop\n"}},
                   {{"HOME", "/home/ana"}, {"XDG_DATA_DIRS", "/opt/escritorio"}}, true},
        // Lists that name HTML only to remove it, or name other types.
        Escritorio{"SoloAsociacionesQuitadas", std::nullopt,
                   {{"/usr/bin/xdg-open", ""},
                    {"/home/ana/.config/mimeapps.list",
                     "[Removed Associations]\ntext/html=firefox.desktop\n[Default Applications]\ntext/plain=gedit.desktop\n"},
                    {"/usr/share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=\n"}},
                   kHome, false},
        // Without xdg-open winebrowser starts the next of its list itself.
        Escritorio{"FirefoxSinXdgOpen", std::nullopt, {{"/usr/bin/firefox", ""}}, kHome, true},
        // A list of the user's own (the tests' stand-in for a browser).
        Escritorio{"ListaPropiaQueExiste", std::string("/tmp/navegador.sh"), {{"/tmp/navegador.sh", ""}}, kHome, true},
        Escritorio{"ListaPropiaQueNoExiste", std::string("/no/existe, otro-que-no-hay"), {{"/usr/bin/firefox", ""}},
                   kHome, false},
        Escritorio{"ListaPropiaConOpciones", std::string("firefox --new-window"), {{"/usr/bin/firefox", ""}}, kHome,
                   true}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
