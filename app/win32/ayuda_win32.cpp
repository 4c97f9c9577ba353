// The help's means on Windows: the HTML Help viewer of hhctrl.ocx, loaded
// when first asked for, so the program starts where it is missing. Under
// Wine that viewer shows its contents but blank pages (Wine has no HTML
// engine of its own), so there the pages open through the shell first,
// which Wine hands to the desktop's browser.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "app/ayuda.h"
#include "app/win32/wine.h"
#include "platform/error.h"
#include "platform/utf8_path.h"

namespace pontexa::app {

namespace {

// The viewer's commands, written here rather than taken from its header.
constexpr UINT kHhDisplayToc = 0x0001;
constexpr UINT kHhHelpContext = 0x000F;
using FuncionHtmlHelp = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

FuncionHtmlHelp Visor() {
  static HMODULE biblioteca = LoadLibraryW(L"hhctrl.ocx");
  static auto funcion =
      biblioteca != nullptr ? reinterpret_cast<FuncionHtmlHelp>(reinterpret_cast<void*>(GetProcAddress(biblioteca, "HtmlHelpW"))) : nullptr;
  if (funcion == nullptr) throw pontexa::Error("No está instalado el visor de ayuda HTML (hhctrl.ocx)");
  return funcion;
}

void AbrirConAyudaHtml(const AperturaDeAyuda& apertura) {
  const FuncionHtmlHelp visor = Visor();
  const std::wstring archivo = apertura.archivo.wstring();
  if (apertura.contexto) {
    visor(GetDesktopWindow(), archivo.c_str(), kHhHelpContext, static_cast<DWORD_PTR>(*apertura.contexto));
  } else {
    visor(GetDesktopWindow(), archivo.c_str(), kHhDisplayToc, 0);
  }
}

// Wine's own bridge to the desktop's browser (xdg-open and the like), always
// in its system folder.
bool AbrirConWinebrowser(const std::wstring& pagina) {
  wchar_t sistema[MAX_PATH] = {};
  const UINT largo = GetSystemDirectoryW(sistema, MAX_PATH);
  if (largo == 0 || largo >= MAX_PATH) return false;
  const std::wstring programa = std::wstring(sistema) + L"\\winebrowser.exe";
  std::wstring orden = L"\"" + programa + L"\" \"" + pagina + L"\"";
  STARTUPINFOW inicio = {};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso = {};
  if (!CreateProcessW(programa.c_str(), orden.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &proceso)) {
    return false;
  }
  CloseHandle(proceso.hThread);
  CloseHandle(proceso.hProcess);
  return true;
}

// What the shell does with an .htm file: the user's browser on Windows,
// winebrowser (the desktop's browser) under Wine. A Wine prefix made without
// its HTML engine has no program for .htm files at all; winebrowser is there
// all the same.
void AbrirConElShell(const AperturaDeAyuda& apertura) {
  const std::wstring pagina = apertura.archivo.wstring();
  const std::wstring carpeta = apertura.archivo.parent_path().wstring();
  SHELLEXECUTEINFOW orden = {};
  orden.cbSize = sizeof orden;
  orden.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  orden.lpVerb = L"open";
  orden.lpFile = pagina.c_str();
  orden.lpDirectory = carpeta.c_str();
  orden.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&orden)) return;
  const DWORD fallo = GetLastError();
  if (BajoWine() && AbrirConWinebrowser(pagina)) return;
  std::string texto = "No se puede abrir la ayuda " + platform::Quoted(apertura.archivo);
  if (fallo == ERROR_NO_ASSOCIATION) {
    texto += ": ningún programa de este equipo abre páginas HTML";
  } else {
    texto += " (error " + std::to_string(fallo) + " de Windows)";
  }
  throw pontexa::Error(texto);
}

}  // namespace

std::vector<MedioDeAyuda> MediosDelSistema() {
  if (BajoWine()) return {{MedioDeAyuda::Tipo::Navegador, {}}, {MedioDeAyuda::Tipo::VisorAyudaHtml, {}}};
  return {{MedioDeAyuda::Tipo::VisorAyudaHtml, {}}};
}

void AbrirEnElSistema(const AperturaDeAyuda& apertura) {
  switch (apertura.medio.tipo) {
    case MedioDeAyuda::Tipo::VisorAyudaHtml:
      AbrirConAyudaHtml(apertura);
      return;
    case MedioDeAyuda::Tipo::Navegador:
      AbrirConElShell(apertura);
      return;
    case MedioDeAyuda::Tipo::VisorChm:
      break;
  }
  throw pontexa::Error("No se puede abrir la ayuda " + platform::Quoted(apertura.archivo));
}

}  // namespace pontexa::app
