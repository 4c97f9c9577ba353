/*
 * Collects windows through the system enumerations into vectors and reads their texts and classes;
 * VentanaDelProceso combines these to find a top-level window by owning process, class and
 * optional title.
 */
#include "ventanas.h"

namespace pontexa::prueba {

namespace {

// Window enumerations call back with the system's calling convention (which
// a lambda's lacks on 32-bit Windows).
BOOL CALLBACK AnadirVentana(HWND ventana, LPARAM lista) {
  // lista carries the vector's address; returning TRUE continues the enumeration.
  reinterpret_cast<std::vector<HWND>*>(lista)->push_back(ventana);
  return TRUE;
}

}  // namespace

std::wstring Texto(HWND ventana) {
  wchar_t texto[1024] = {};
  // Longer text is cut at 1023 characters, and the zeroed buffer gives an empty string on failure.
  GetWindowTextW(ventana, texto, 1024);
  return texto;
}

std::wstring Clase(HWND ventana) {
  wchar_t clase[64] = {};
  // Class names are cut at 63 characters.
  GetClassNameW(ventana, clase, 64);
  return clase;
}

std::vector<HWND> Descendientes(HWND ventana) {
  std::vector<HWND> todas;
  EnumChildWindows(ventana, AnadirVentana, reinterpret_cast<LPARAM>(&todas));
  return todas;
}

std::vector<HWND> DeNivelSuperior() {
  std::vector<HWND> todas;
  EnumWindows(AnadirVentana, reinterpret_cast<LPARAM>(&todas));
  return todas;
}

HWND VentanaDelProceso(DWORD proceso, const wchar_t* clase, const wchar_t* titulo) {
  for (HWND w : DeNivelSuperior()) {
    DWORD duenno = 0;
    GetWindowThreadProcessId(w, &duenno);
    // The first match in enumeration order wins, and a null titulo accepts any title.
    if (duenno == proceso && Clase(w) == clase && (titulo == nullptr || Texto(w) == titulo)) return w;
  }
  return nullptr;
}

}  // namespace pontexa::prueba
