#pragma once

// Windows seen from outside, as another program (Mirvane, a person) finds
// them: their texts and classes, their children, the top-level ones.

#include <windows.h>

#include <string>
#include <vector>

namespace pontexa::prueba {

std::wstring Texto(HWND ventana);
std::wstring Clase(HWND ventana);
std::vector<HWND> Descendientes(HWND ventana);
std::vector<HWND> DeNivelSuperior();
// A top-level window of one process with a given class (and title, if given).
HWND VentanaDelProceso(DWORD proceso, const wchar_t* clase, const wchar_t* titulo = nullptr);

}  // namespace pontexa::prueba
