#include "app/win32/wine.h"

#include <windows.h>

namespace pontexa::app {

bool BajoWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace pontexa::app
