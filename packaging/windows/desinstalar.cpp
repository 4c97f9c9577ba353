// "Desinstalar Pontexa.exe": removes what the installer put in the folder it
// sits in, its Start-menu shortcuts and its uninstall entry, and returns when
// that is done (/S: without asking). A program of its own rather than the
// uninstaller NSIS writes: that one copies itself to the temporary folder,
// starts the copy and returns at once, so a silent uninstall run by a script
// or a deployment tool would return before anything was removed. Its own
// file, which Windows does not let a running program delete, it moves out of
// the folder first (a running program's file may be moved), so that the
// folder can go too.
//
// Only Pontexa's own files go, each by name: the folder is usually Mirvane's,
// and Mirvane.ini, Mirvane's program and its data stay.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "desinstalar_archivos.h"  // kArchivos, kPaginasDeAyuda (made by the build)

namespace {

constexpr wchar_t kClave[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pontexa";
constexpr wchar_t kTitulo[] = L"Desinstalar Pontexa";

std::wstring CarpetaDeEstePrograma(std::wstring& programa) {
  std::vector<wchar_t> ruta(MAX_PATH);
  DWORD largo;
  while ((largo = GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()))) == ruta.size())
    ruta.resize(ruta.size() * 2);
  programa.assign(ruta.data(), largo);
  return programa.substr(0, programa.find_last_of(L'\\'));
}

bool MismaRuta(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The installer writes the entry in the 32-bit view: HKLM when it ran as
// administrator (for every user), HKCU otherwise.
bool InstaladoParaTodos(const std::wstring& carpeta) {
  wchar_t valor[MAX_PATH * 2];
  DWORD tamano = sizeof valor;
  return RegGetValueW(HKEY_LOCAL_MACHINE, kClave, L"InstallLocation", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr,
                      valor, &tamano) == ERROR_SUCCESS &&
         MismaRuta(valor, carpeta);
}

bool ConDerechosDeAdministrador() {
  HANDLE testigo = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &testigo)) return false;
  TOKEN_ELEVATION elevacion{};
  DWORD tamano = 0;
  const bool elevado = GetTokenInformation(testigo, TokenElevation, &elevacion, sizeof elevacion, &tamano) &&
                       elevacion.TokenIsElevated != 0;
  CloseHandle(testigo);
  return elevado;
}

// Runs this program again as administrator (Windows asks the user) and
// returns its exit code, or nothing when it did not start.
bool RepetirComoAdministrador(const std::wstring& programa, bool silencioso, DWORD& codigo) {
  SHELLEXECUTEINFOW ejecutar{};
  ejecutar.cbSize = sizeof ejecutar;
  ejecutar.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  ejecutar.lpVerb = L"runas";
  ejecutar.lpFile = programa.c_str();
  ejecutar.lpParameters = silencioso ? L"/S" : L"";
  ejecutar.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&ejecutar) || ejecutar.hProcess == nullptr) return false;
  WaitForSingleObject(ejecutar.hProcess, INFINITE);
  GetExitCodeProcess(ejecutar.hProcess, &codigo);
  CloseHandle(ejecutar.hProcess);
  return true;
}

std::wstring CarpetaConocida(REFKNOWNFOLDERID cual) {
  PWSTR ruta = nullptr;
  std::wstring resultado;
  if (SHGetKnownFolderPath(cual, 0, nullptr, &ruta) == S_OK) resultado = ruta;
  CoTaskMemFree(ruta);
  return resultado;
}

// Gone, or never there.
bool Quitar(const std::wstring& archivo) {
  return DeleteFileW(archivo.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

void Avisar(bool silencioso, const std::wstring& texto) {
  if (!silencioso) MessageBoxW(nullptr, texto.c_str(), kTitulo, MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argumentos = 0;
  wchar_t** lista = CommandLineToArgvW(GetCommandLineW(), &argumentos);
  bool silencioso = false;
  for (int i = 1; i < argumentos; ++i) silencioso = silencioso || MismaRuta(lista[i], L"/S");
  LocalFree(lista);

  std::wstring programa;
  const std::wstring carpeta = CarpetaDeEstePrograma(programa);
  if (!silencioso && MessageBoxW(nullptr,
                                 (L"¿Quitar Pontexa de " + carpeta +
                                  L"?\n\nSolo se quitan los archivos de Pontexa; Mirvane y sus archivos se quedan.")
                                     .c_str(),
                                 kTitulo, MB_ICONQUESTION | MB_YESNO) != IDYES) {
    return 1;
  }
  const bool paraTodos = InstaladoParaTodos(carpeta);
  if (paraTodos && !ConDerechosDeAdministrador()) {
    DWORD codigo = 1;
    if (!RepetirComoAdministrador(programa, true, codigo)) {
      Avisar(silencioso,
             L"Pontexa se instaló para todos los usuarios: quitarlo necesita permisos de administrador, y no se han "
             L"concedido.");
      return 5;
    }
    return static_cast<int>(codigo);
  }

  // Out of the folder first. The copy left in the temporary folder goes when
  // Windows next starts (an administrator's process may ask for that), or
  // with the other temporary files.
  wchar_t temporal[MAX_PATH + 1], aparte[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, temporal) != 0 && GetTempFileNameW(temporal, L"pdx", 0, aparte) != 0) {
    if (MoveFileExW(programa.c_str(), aparte, MOVEFILE_REPLACE_EXISTING)) {
      MoveFileExW(aparte, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    } else {
      DeleteFileW(aparte);
    }
  }

  std::wstring quedan;
  for (const wchar_t* archivo : kArchivos) {
    if (!Quitar(carpeta + L"\\" + archivo)) quedan += L"\n" + carpeta + L"\\" + archivo;
  }
  for (const wchar_t* pagina : kPaginasDeAyuda) {
    if (!Quitar(carpeta + L"\\ayuda\\" + pagina)) quedan += L"\n" + carpeta + L"\\ayuda\\" + pagina;
  }
  // Only when empty: Mirvane's files stay, and so do their folders.
  RemoveDirectoryW((carpeta + L"\\ayuda").c_str());
  RemoveDirectoryW(carpeta.c_str());
  const std::wstring menu = CarpetaConocida(paraTodos ? FOLDERID_CommonPrograms : FOLDERID_Programs);
  if (!menu.empty()) {
    for (const wchar_t* acceso : {L"Pontexa.lnk", L"Pontexa - Datos anteriores.lnk"}) Quitar(menu + L"\\" + acceso);
  }
  RegDeleteKeyExW(paraTodos ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kClave, KEY_WOW64_32KEY, 0);

  if (!quedan.empty()) {
    Avisar(silencioso, L"No se han podido quitar (¿está Pontexa abierto?):" + quedan);
    return 2;
  }
  return 0;
}
