// The help's means on Windows: the HTML Help viewer of hhctrl.ocx, loaded
// when first asked for, so the program starts where it is missing. Under
// Wine that viewer shows its contents but blank pages (Wine has no HTML
// engine of its own), so there the pages open through the shell, which Wine
// hands to the desktop's browser, and only where the desktop has one: the
// shell reports success either way, and a person would see nothing at all.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "app/ayuda.h"
#include "app/navegador_de_wine.h"
#include "app/win32/wine.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"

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
  const HWND ventana =
      apertura.contexto
          ? visor(GetDesktopWindow(), archivo.c_str(), kHhHelpContext, static_cast<DWORD_PTR>(*apertura.contexto))
          : visor(GetDesktopWindow(), archivo.c_str(), kHhDisplayToc, 0);
  if (ventana == nullptr) throw pontexa::Error("El visor de ayuda HTML no ha podido abrir la ayuda");
}

// --- The Linux desktop under Wine, seen from Windows ------------------------

// Wine's own conversions between its Windows paths and the Unix ones, in
// kernel32 under Wine only; both give memory of the process heap.
using FuncionRutaDos = WCHAR*(__cdecl*)(const char*);
using FuncionRutaUnix = char*(__cdecl*)(const WCHAR*);

template <typename Funcion>
Funcion DeKernel32(const char* nombre) {
  return reinterpret_cast<Funcion>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), nombre)));
}

std::optional<std::wstring> RutaDos(const std::string& unix) {
  static const auto convertir = DeKernel32<FuncionRutaDos>("wine_get_dos_file_name");
  if (convertir == nullptr) return std::nullopt;
  WCHAR* dos = convertir(unix.c_str());
  if (dos == nullptr) return std::nullopt;
  std::wstring ruta(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return ruta;
}

std::optional<std::string> RutaUnix(const std::wstring& dos) {
  static const auto convertir = DeKernel32<FuncionRutaUnix>("wine_get_unix_file_name");
  if (convertir == nullptr) return std::nullopt;
  char* unix = convertir(dos.c_str());
  if (unix == nullptr) return std::nullopt;
  std::string ruta(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return ruta;
}

std::optional<std::wstring> VariableDeWindows(const wchar_t* nombre) {
  const DWORD largo = GetEnvironmentVariableW(nombre, nullptr, 0);
  if (largo == 0) return std::nullopt;
  std::wstring valor(largo, L'\0');
  valor.resize(GetEnvironmentVariableW(nombre, valor.data(), largo));
  return valor;
}

EscritorioLinux EscritorioBajoWine() {
  EscritorioLinux escritorio;
  escritorio.existe = [](const std::string& ruta) {
    const std::optional<std::wstring> dos = RutaDos(ruta);
    return dos && GetFileAttributesW(dos->c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  escritorio.leer = [](const std::string& ruta) -> std::optional<std::string> {
    const std::optional<std::wstring> dos = RutaDos(ruta);
    std::error_code error;
    // A MIME list is a few hundred kilobytes at most.
    if (!dos || std::filesystem::file_size(*dos, error) > (std::uintmax_t{4} << 20) || error) return std::nullopt;
    try {
      return platform::ReadFile(*dos);
    } catch (const pontexa::Error&) {
      return std::nullopt;
    }
  };
  escritorio.variable = [](const std::string& nombre) -> std::optional<std::string> {
    // Wine keeps HOME for itself: the user's Unix home comes as the Windows
    // path of WINEHOMEDIR ("\??\Z:\home\ana").
    if (nombre == "HOME") {
      std::optional<std::wstring> casa = VariableDeWindows(L"WINEHOMEDIR");
      if (!casa) return std::nullopt;
      if (casa->rfind(L"\\??\\", 0) == 0) casa->erase(0, 4);
      return RutaUnix(*casa);
    }
    const std::optional<std::wstring> valor = VariableDeWindows(platform::WideFromUtf8(nombre).c_str());
    return valor ? std::optional<std::string>(platform::Utf8FromWide(*valor)) : std::nullopt;
  };
  return escritorio;
}

// winebrowser's list of programs, when someone set one.
std::optional<std::string> NavegadoresDeWine() {
  wchar_t valor[1024] = {};
  DWORD largo = sizeof valor;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Browsers", RRF_RT_REG_SZ, nullptr, valor,
                   &largo) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return platform::Utf8FromWide(valor);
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
  if (!BajoWine()) return {{MedioDeAyuda::Tipo::VisorAyudaHtml, {}}};
  // Without a browser underneath there is none: HTML Help's pages would be
  // blank, and the message says where the help is instead.
  if (!WinebrowserMuestraPaginas(NavegadoresDeWine(), EscritorioBajoWine())) return {};
  return {{MedioDeAyuda::Tipo::Navegador, {}}, {MedioDeAyuda::Tipo::VisorAyudaHtml, {}}};
}

std::string LugarEnElSistema(const std::filesystem::path& lugar) {
  std::string texto = LugarCitado(lugar);
  // Under Wine the person looks for it on the Linux desktop.
  if (BajoWine()) {
    if (const std::optional<std::string> unix = RutaUnix(lugar.wstring())) texto += " (en Linux, '" + *unix + "')";
  }
  return texto;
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
