#include "app/win32/dialogos_win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pontexa::app {

INT_PTR DialogoModal(HWND dueno, const std::wstring& titulo, DWORD estilo, DLGPROC procedimiento, LPARAM datos) {
  // DLGTEMPLATE, then no menu, the default class, the title; DWORD-aligned.
  std::vector<WORD> palabras(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE cabecera = {};
  cabecera.style = estilo;
  std::memcpy(palabras.data(), &cabecera, sizeof cabecera);
  palabras.push_back(0);
  palabras.push_back(0);
  palabras.insert(palabras.end(), titulo.begin(), titulo.end());
  palabras.push_back(0);
  std::vector<DWORD> plantilla((palabras.size() * sizeof(WORD) + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  std::memcpy(plantilla.data(), palabras.data(), palabras.size() * sizeof(WORD));
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(plantilla.data()),
                                 dueno, procedimiento, datos);
}

HFONT CrearFuenteDeMensajes() {
  NONCLIENTMETRICSW metricas = {};
  metricas.cbSize = sizeof metricas;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metricas, &metricas, 0)) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return CreateFontIndirectW(&metricas.lfMessageFont);
}

HFONT CrearFuenteFija() {
  return CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

SIZE MedirTexto(HFONT fuente, const std::wstring& texto) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ antes = SelectObject(dc, fuente);
  RECT medida = {0, 0, 0, 0};
  DrawTextW(dc, texto.empty() ? L" " : texto.c_str(), -1, &medida,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, antes);
  ReleaseDC(nullptr, dc);
  return {medida.right, medida.bottom};
}

RECT AreaDeTrabajo(const RECT& zona) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&zona, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return monitor.rcWork;
}

void ColocarSobre(HWND ventana, const RECT& sobre) {
  RECT lugar;
  GetWindowRect(ventana, &lugar);
  const int ancho = lugar.right - lugar.left, alto = lugar.bottom - lugar.top;
  int x = lugar.left, y = lugar.top;
  if (!IsRectEmpty(&sobre)) {
    x = (sobre.left + sobre.right - ancho) / 2;
    y = (sobre.top + sobre.bottom - alto) / 2;
  }
  const RECT donde = {x, y, x + ancho, y + alto};
  const RECT trabajo = AreaDeTrabajo(IsRectEmpty(&sobre) ? donde : sobre);
  // Never above or left of the work area: the caption stays in view.
  x = std::max<int>(trabajo.left, std::min<int>(x, trabajo.right - ancho));
  y = std::max<int>(trabajo.top, std::min<int>(y, trabajo.bottom - alto));
  if (x != lugar.left || y != lugar.top) {
    SetWindowPos(ventana, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

std::wstring ConFinesDeLineaDeWindows(const std::wstring& texto) {
  std::wstring salida;
  salida.reserve(texto.size() + texto.size() / 16);
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == L'\n' && (i == 0 || texto[i - 1] != L'\r')) salida += L'\r';
    salida += texto[i];
  }
  return salida;
}

HWND CrearControl(HWND dialogo, const wchar_t* clase, const std::wstring& texto, DWORD estilo, int id,
                  const RECT& lugar, HFONT fuente, DWORD extendido) {
  HWND control = CreateWindowExW(extendido, clase, texto.c_str(), WS_CHILD | WS_VISIBLE | estilo, lugar.left,
                                 lugar.top, lugar.right - lugar.left, lugar.bottom - lugar.top, dialogo,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fuente), FALSE);
  return control;
}

}  // namespace pontexa::app
