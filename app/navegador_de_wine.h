#pragma once

// Under Wine a page handed to the shell goes to winebrowser, which hands it
// to a program of the Linux desktop underneath: the first of its list
// (HKCU\Software\Wine\WineBrowser, "Browsers") that exists, xdg-open unless
// someone changed it. The shell reports success whether or not any browser
// then shows the page, so the help asks first, here, whether one would: the
// same places winebrowser and xdg-open look at, seen through the functions
// a view gives (Unix paths; the Win32 view reaches them through Wine).

#include <functional>
#include <optional>
#include <string>

namespace pontexa::app {

struct EscritorioLinux {
  // Whether a Unix file exists.
  std::function<bool(const std::string& ruta)> existe;
  // A small Unix text file's contents, when it can be read.
  std::function<std::optional<std::string>(const std::string& ruta)> leer;
  // A variable of the desktop's environment (HOME, BROWSER, XDG_*).
  std::function<std::optional<std::string>(const std::string& nombre)> variable;
};

// winebrowser's list when the registry gives none.
inline constexpr const char* kNavegadoresDeWine = "xdg-open,firefox,konqueror,mozilla,netscape,galeon,opera,dillo";

// Whether winebrowser, given `navegadores` (its registry value, or nothing
// for its own list), would start a program that shows a page: the first of
// the list that exists, and for xdg-open, whether the desktop names a
// browser (as the Linux view asks xdg-mime): $BROWSER, a browser program, or
// an application for text/html in the desktop's MIME lists.
bool WinebrowserMuestraPaginas(const std::optional<std::string>& navegadores, const EscritorioLinux& escritorio);

}  // namespace pontexa::app
