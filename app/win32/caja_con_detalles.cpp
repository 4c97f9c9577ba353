#include "app/win32/caja_con_detalles.h"

#include <commctrl.h>

#include <algorithm>

namespace pontexa::app {

namespace {

// Beyond this many lines a task dialog, which never scrolls, would outgrow
// a small screen: the details go to their own window instead.
constexpr long kLineasEnElDialogoDeTareas = 45;
// A task dialog's width, in dialog units (a quarter of a character): as wide
// as the longest line, so no line wraps, within what a small screen shows.
constexpr std::size_t kAnchoMinimo = 180, kAnchoMaximo = 560;

UINT AnchoPara(const std::wstring& texto) {
  std::size_t largo = 0;
  for (std::size_t inicio = 0; inicio <= texto.size();) {
    std::size_t fin = texto.find(L'\n', inicio);
    if (fin == std::wstring::npos) fin = texto.size();
    largo = std::max(largo, fin - inicio);
    inicio = fin + 1;
  }
  return static_cast<UINT>(std::clamp(largo * 4, kAnchoMinimo, kAnchoMaximo));
}

constexpr wchar_t kClaseDetalles[] = L"PontexaDetalles";
constexpr int kIdTexto = 100;
constexpr int kAnchoVentana = 760, kAltoVentana = 520;

using FuncionDialogoDeTareas = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Only the common controls of version 6 export it: looked up here, so the
// program still starts where an older version is all there is.
FuncionDialogoDeTareas DialogoDeTareas() {
  HMODULE controles = LoadLibraryW(L"comctl32.dll");
  if (controles == nullptr) return nullptr;
  FARPROC funcion = GetProcAddress(controles, "TaskDialogIndirect");
  return reinterpret_cast<FuncionDialogoDeTareas>(reinterpret_cast<void*>(funcion));
}

// A window moved up (or left) as far as it needs to lie whole within its
// screen's work area.
void DentroDelTrabajo(HWND ventana) {
  RECT lugar;
  GetWindowRect(ventana, &lugar);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(ventana, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& trabajo = monitor.rcWork;
  const int x = std::max<int>(trabajo.left, std::min<int>(lugar.left, trabajo.right - (lugar.right - lugar.left)));
  const int y = std::max<int>(trabajo.top, std::min<int>(lugar.top, trabajo.bottom - (lugar.bottom - lugar.top)));
  if (x != lugar.left || y != lugar.top) {
    SetWindowPos(ventana, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CALLBACK TrasDesplegar(HWND ventana, UINT /*mensaje*/, UINT_PTR temporizador, DWORD /*momento*/) {
  KillTimer(ventana, temporizador);
  DentroDelTrabajo(ventana);
}

// Opened, the details make the dialog grow downwards from where it stood:
// once it has grown (the next turn of its message loop), it moves up to be
// seen whole.
HRESULT CALLBACK AvisoDelDialogo(HWND ventana, UINT aviso, WPARAM desplegado, LPARAM /*l*/, LONG_PTR /*datos*/) {
  if (aviso == TDN_EXPANDO_BUTTON_CLICKED && desplegado) SetTimer(ventana, 1, 0, TrasDesplegar);
  return S_OK;
}

bool EnDialogoDeTareas(const CajaConDetalles& caja) {
  if (std::count(caja.detalles.begin(), caja.detalles.end(), L'\n') > kLineasEnElDialogoDeTareas) return false;
  const FuncionDialogoDeTareas funcion = DialogoDeTareas();
  if (funcion == nullptr) return false;
  // One button, in Spanish whatever the system's language.
  const TASKDIALOG_BUTTON aceptar = {IDOK, L"Aceptar"};
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = caja.dueno;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = caja.titulo.c_str();
  config.pszContent = caja.texto.c_str();
  config.cButtons = 1;
  config.pButtons = &aceptar;
  config.nDefaultButton = IDOK;
  config.pszExpandedInformation = caja.detalles.c_str();
  config.pszCollapsedControlText = L"Mostrar detalles";
  config.pszExpandedControlText = L"Ocultar detalles";
  config.cxWidth = AnchoPara(caja.detalles);
  config.pfCallback = AvisoDelDialogo;
  int pulsado = 0;
  return SUCCEEDED(funcion(&config, &pulsado, nullptr, nullptr));
}

// The client width, in a task dialog's units (a quarter of its font's mean
// character), that holds the widest line of `texto` beside the main icon,
// within the screen's work area: the dialog breaks no line that fits.
UINT AnchoSinPartir(HWND dueno, const std::wstring& texto, bool conIcono) {
  NONCLIENTMETRICSW metricas = {};
  metricas.cbSize = sizeof metricas;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metricas, &metricas, 0)) return 0;
  HFONT fuente = CreateFontIndirectW(&metricas.lfMessageFont);
  HDC dc = GetDC(nullptr);
  const HGDIOBJ antes = SelectObject(dc, fuente);
  RECT lineas = {0, 0, 0, 0};
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &lineas, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  // The mean character as dialogs measure it: the alphabet's width over 52.
  static constexpr wchar_t kAlfabeto[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE alfabeto = {};
  GetTextExtentPoint32W(dc, kAlfabeto, 52, &alfabeto);
  SelectObject(dc, antes);
  ReleaseDC(nullptr, dc);
  DeleteObject(fuente);
  const LONG media = std::max<LONG>(1, (alfabeto.cx / 26 + 1) / 2);
  // The icon and the margins beside and around the text, generously: each
  // system lays them out its own way.
  LONG pixeles = lineas.right + (conIcono ? GetSystemMetrics(SM_CXICON) : 0) + 12 * media;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dueno, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    pixeles = std::min<LONG>(pixeles, monitor.rcWork.right - monitor.rcWork.left - 4 * media);
  }
  return static_cast<UINT>(std::max<LONG>(static_cast<LONG>(kAnchoMinimo), MulDiv(pixeles, 4, media) + 1));
}

bool EnDialogoDeTareas(HWND dueno, const std::wstring& titulo, const std::wstring& texto, bool error) {
  const FuncionDialogoDeTareas funcion = DialogoDeTareas();
  if (funcion == nullptr) return false;
  const TASKDIALOG_BUTTON aceptar = {IDOK, L"Aceptar"};
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = dueno;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = titulo.c_str();
  config.pszMainIcon = error ? TD_ERROR_ICON : nullptr;
  config.pszContent = texto.c_str();
  config.cButtons = 1;
  config.pButtons = &aceptar;
  config.nDefaultButton = IDOK;
  config.cxWidth = AnchoSinPartir(dueno, texto, error);
  int pulsado = 0;
  return SUCCEEDED(funcion(&config, &pulsado, nullptr, nullptr));
}

// --- The message box and its details window ---------------------------------

struct Detalles {
  std::wstring titulo;
  std::wstring texto;  // with Windows' line ends, as an edit control wants them
  HWND ventana = nullptr;
};

std::wstring ConFinesDeLineaDeWindows(const std::wstring& texto) {
  std::wstring salida;
  salida.reserve(texto.size() + texto.size() / 16);
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == L'\n' && (i == 0 || texto[i - 1] != L'\r')) salida += L'\r';
    salida += texto[i];
  }
  return salida;
}

LRESULT CALLBACK ProcedimientoDetalles(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_CREATE: {
      const auto* detalles = static_cast<const Detalles*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
      HWND texto = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", detalles->texto.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                       ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                   0, 0, 0, 0, ventana, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdTexto)),
                                   GetModuleHandleW(nullptr), nullptr);
      // Fixed width, so the report's indented lists line up.
      HFONT fuente = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
      SetPropW(ventana, L"PontexaFuente", fuente);
      SendMessageW(texto, WM_SETFONT, reinterpret_cast<WPARAM>(fuente), FALSE);
      return 0;
    }
    case WM_SIZE:
      MoveWindow(GetDlgItem(ventana, kIdTexto), 0, 0, LOWORD(l), HIWORD(l), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(ventana, kIdTexto));
      return 0;
    case WM_DESTROY:
      if (auto* fuente = static_cast<HFONT>(RemovePropW(ventana, L"PontexaFuente"))) DeleteObject(fuente);
      return 0;
    default:
      return DefWindowProcW(ventana, mensaje, w, l);
  }
}

// The details window, owned by the box (which takes it along when it
// closes); a second press brings the same window to the front.
void AbrirDetalles(Detalles& detalles, HWND caja) {
  if (IsWindow(detalles.ventana)) {
    SetForegroundWindow(detalles.ventana);
    return;
  }
  WNDCLASSEXW clase = {};
  clase.cbSize = sizeof clase;
  clase.lpfnWndProc = ProcedimientoDetalles;
  clase.hInstance = GetModuleHandleW(nullptr);
  clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  clase.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  clase.lpszClassName = kClaseDetalles;
  RegisterClassExW(&clase);  // fails harmlessly once registered
  // Below and right of the box's corner, whole within the screen's work area.
  RECT lugar;
  GetWindowRect(caja, &lugar);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(caja, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& trabajo = monitor.rcWork;
  const int ancho = std::min<int>(kAnchoVentana, trabajo.right - trabajo.left);
  const int alto = std::min<int>(kAltoVentana, trabajo.bottom - trabajo.top);
  const int x = std::clamp<int>(lugar.left + 24, trabajo.left, trabajo.right - ancho);
  const int y = std::clamp<int>(lugar.top + 24, trabajo.top, trabajo.bottom - alto);
  detalles.ventana = CreateWindowExW(0, kClaseDetalles, detalles.titulo.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, x,
                                     y, ancho, alto, caja, nullptr, GetModuleHandleW(nullptr), &detalles);
}

constexpr wchar_t kPropiedadDetalles[] = L"PontexaDetalles";
constexpr wchar_t kPropiedadProcedimiento[] = L"PontexaProcedimiento";

// The box's own procedure, with its help button made the details button.
LRESULT CALLBACK ProcedimientoDeLaCaja(HWND caja, UINT mensaje, WPARAM w, LPARAM l) {
  auto* detalles = static_cast<Detalles*>(GetPropW(caja, kPropiedadDetalles));
  const auto propio = reinterpret_cast<WNDPROC>(GetPropW(caja, kPropiedadProcedimiento));
  if (mensaje == WM_COMMAND && LOWORD(w) == IDHELP && detalles != nullptr) {
    AbrirDetalles(*detalles, caja);
    return 0;
  }
  if (mensaje == WM_NCDESTROY) {
    RemovePropW(caja, kPropiedadDetalles);
    RemovePropW(caja, kPropiedadProcedimiento);
    SetWindowLongPtrW(caja, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(propio));
  }
  return CallWindowProcW(propio, caja, mensaje, w, l);
}

// A hook is how one reaches into a message box before it is seen: its help
// button becomes the details button (renamed, and its press handled here,
// not sent on as a request for help).
thread_local HHOOK ganchoDeLaCaja = nullptr;
thread_local Detalles* detallesDeLaCaja = nullptr;

LRESULT CALLBACK GanchoDeLaCaja(int codigo, WPARAM w, LPARAM l) {
  const HHOOK gancho = ganchoDeLaCaja;
  if (codigo == HCBT_ACTIVATE) {
    const auto caja = reinterpret_cast<HWND>(w);
    if (HWND boton = GetDlgItem(caja, IDHELP)) {
      SetWindowTextW(boton, L"Detalles...");
      SetPropW(caja, kPropiedadDetalles, detallesDeLaCaja);
      SetPropW(caja, kPropiedadProcedimiento, reinterpret_cast<HANDLE>(GetWindowLongPtrW(caja, GWLP_WNDPROC)));
      SetWindowLongPtrW(caja, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcedimientoDeLaCaja));
      UnhookWindowsHookEx(gancho);
      ganchoDeLaCaja = nullptr;
    }
  }
  return CallNextHookEx(gancho, codigo, w, l);
}

void EnCajaYVentana(const CajaConDetalles& caja) {
  Detalles detalles{caja.titulo + L": detalles", ConFinesDeLineaDeWindows(caja.detalles)};
  MSGBOXPARAMSW parametros = {};
  parametros.cbSize = sizeof parametros;
  parametros.hwndOwner = caja.dueno;
  parametros.hInstance = GetModuleHandleW(nullptr);
  parametros.lpszText = caja.texto.c_str();
  parametros.lpszCaption = caja.titulo.c_str();
  parametros.dwStyle = MB_OK | MB_HELP;
  detallesDeLaCaja = &detalles;
  ganchoDeLaCaja = SetWindowsHookExW(WH_CBT, GanchoDeLaCaja, nullptr, GetCurrentThreadId());
  MessageBoxIndirectW(&parametros);
  if (ganchoDeLaCaja != nullptr) {
    UnhookWindowsHookEx(ganchoDeLaCaja);
    ganchoDeLaCaja = nullptr;
  }
  detallesDeLaCaja = nullptr;
  if (IsWindow(detalles.ventana)) DestroyWindow(detalles.ventana);
}

}  // namespace

void MostrarCajaConDetalles(const CajaConDetalles& caja) {
  if (caja.dialogoDeTareas && EnDialogoDeTareas(caja)) return;
  EnCajaYVentana(caja);
}

void MostrarCaja(HWND dueno, const std::wstring& titulo, const std::wstring& texto, bool error) {
  if (EnDialogoDeTareas(dueno, titulo, texto, error)) return;
  MessageBoxW(dueno, texto.c_str(), titulo.c_str(), MB_OK | (error ? MB_ICONERROR : 0));
}

}  // namespace pontexa::app
