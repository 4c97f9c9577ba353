// The installer as a person goes through it, under Wine on a real X server:
// the folder's page warns (and lets the user go on or choose again) where
// the chosen folder holds no Mirvane, recognised by its program Mirvane*.exe
// or its settings Mirvane.ini; the finish page offers to open Pontexa, and
// does. Needs the built installer, which scripts/windows.sh makes after the
// suite: PONTEXA_INSTALADOR names it (skipped otherwise). Leaves pictures
// beside the test program (instalador-*.png).

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pantalla.h"
#include "ventanas.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"

namespace fs = std::filesystem;
using namespace pontexa::prueba;

namespace {

DWORD Proceso(HWND ventana) {
  DWORD proceso = 0;
  GetWindowThreadProcessId(ventana, &proceso);
  return proceso;
}

// A visible child of `raiz` with that class whose text contains `parte`.
HWND Hijo(HWND raiz, const wchar_t* clase, const std::wstring& parte) {
  for (HWND w : Descendientes(raiz)) {
    if (Clase(w) == clase && IsWindowVisible(w) && Texto(w).find(parte) != std::wstring::npos) return w;
  }
  return nullptr;
}

const fs::path kSinMirvane = L"C:\\PruebaSinMirvane";
const fs::path kConIni = L"C:\\PruebaMirvaneIni";
const fs::path kConPrograma = L"C:\\PruebaMirvanePrograma";

class Instalador : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t ruta[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"PONTEXA_INSTALADOR", ruta, MAX_PATH) == 0) {
      GTEST_SKIP() << "PONTEXA_INSTALADOR names no installer (scripts/windows.sh runs this once it is built)";
    }
    instalador_ = ruta;
    if (!instalador_.empty() && instalador_[0] == L'/') {
      instalador_ = L"Z:" + instalador_;
      for (wchar_t& c : instalador_) {
        if (c == L'/') c = L'\\';
      }
    }
    for (const fs::path& carpeta : {kSinMirvane, kConIni, kConPrograma}) {
      Desinstalar(carpeta);
      fs::remove_all(carpeta);
      fs::create_directories(carpeta);
    }
    Escribir(kConIni / L"Mirvane.ini", "[Transformadores]\r\nTransformado=0\r\n");
    Escribir(kConPrograma / L"MirvaneV5.exe", "MZ");
  }
  void TearDown() override {
    if (proceso_.hProcess != nullptr) {
      if (WaitForSingleObject(proceso_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(proceso_.hProcess, 1);
      CloseHandle(proceso_.hProcess);
      CloseHandle(proceso_.hThread);
    }
    for (const fs::path& carpeta : {kSinMirvane, kConIni, kConPrograma}) {
      Desinstalar(carpeta);
      std::error_code error;
      fs::remove_all(carpeta, error);
    }
  }

  static void Escribir(const fs::path& archivo, const std::string& bytes) {
    HANDLE h = CreateFileW(archivo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD escritos = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
    CloseHandle(h);
  }

  // The uninstaller a run left, run silently (it returns once done).
  static void Desinstalar(const fs::path& carpeta) {
    const fs::path desinstalador = carpeta / L"Desinstalar Pontexa.exe";
    if (!fs::exists(desinstalador)) return;
    std::wstring orden = L"\"" + desinstalador.wstring() + L"\" /S";
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION p = {};
    if (CreateProcessW(desinstalador.c_str(), orden.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &p)) {
      WaitForSingleObject(p.hProcess, 60000);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
  }

  void Arrancar() {
    std::wstring orden = L"\"" + instalador_ + L"\"";
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    ASSERT_TRUE(CreateProcessW(instalador_.c_str(), orden.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &inicio, &proceso_))
        << GetLastError();
  }

  // Pumps this thread's messages until `listo` holds; bounded in time.
  static bool EsperarA(const std::function<bool()>& listo, int segundos = 60) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (std::chrono::steady_clock::now() < limite) {
      if (listo()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG mensaje;
      while (PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&mensaje);
    }
    return listo();
  }

  // The installer's window, and the box it shows over it, by what they hold.
  HWND Ventana(const std::function<bool(HWND)>& cumple) const {
    for (HWND w : DeNivelSuperior()) {
      if (Proceso(w) == proceso_.dwProcessId && Clase(w) == L"#32770" && IsWindowVisible(w) && cumple(w)) return w;
    }
    return nullptr;
  }
  HWND PaginaDeLaCarpeta() const {
    return Ventana([](HWND w) {
      HWND edicion = GetDlgItem(w, 1019);
      for (HWND h : Descendientes(w)) {
        if (GetDlgCtrlID(h) == 1019 && Clase(h) == L"Edit") edicion = h;
      }
      return edicion != nullptr && IsWindowVisible(edicion);
    });
  }
  HWND Aviso() const {
    return Ventana([](HWND w) { return Hijo(w, L"Static", L"no est\u00e1 Mirvane") != nullptr; });
  }
  HWND PaginaFinal() const {
    return Ventana([](HWND w) { return Hijo(w, L"Button", L"Abrir Pontexa ahora") != nullptr; });
  }

  // The finish page, reached with no warning on the way (one would stop
  // the installer there); nothing when a warning came.
  HWND FinalSinAviso() const {
    HWND final = nullptr;
    const bool llego = EsperarA([&] { return Aviso() != nullptr || (final = PaginaFinal()) != nullptr; }, 120);
    if (!llego || Aviso() != nullptr) {
      ADD_FAILURE() << (llego ? "warned about Mirvane's own folder" : "never reached the finish page");
      return nullptr;
    }
    return final;
  }

  // Types a folder into the page's field and presses "Siguiente".
  static void Elegir(HWND ventana, const fs::path& carpeta) {
    for (HWND h : Descendientes(ventana)) {
      if (GetDlgCtrlID(h) == 1019 && Clase(h) == L"Edit") {
        SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(carpeta.c_str()));
      }
    }
    PostMessageW(ventana, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(ventana, IDOK)));
  }

  static void Fotografiar(HWND ventana, const char* foto) {
    RECT zona;
    GetWindowRect(ventana, &zona);
    wchar_t programa[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, programa, MAX_PATH);
    Imagen::DeLaPantalla(zona).GuardarPng(fs::path(programa).parent_path() / foto);
  }

  std::wstring instalador_;
  PROCESS_INFORMATION proceso_ = {};
};

// A folder with no Mirvane: the user is warned, and "No" leaves the page
// for another choice. Mirvane's folder, known by its Mirvane.ini: no
// warning; the finish page offers to open Pontexa, checked, and opens it.
TEST_F(Instalador, WarnsWhereNoMirvaneIsAndOpensPontexaAtTheEnd) {
  Arrancar();
  HWND ventana = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (ventana = PaginaDeLaCarpeta()) != nullptr; }));
  Elegir(ventana, kSinMirvane);
  HWND aviso = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (aviso = Aviso()) != nullptr; }));
  const std::wstring dicho = Texto(Hijo(aviso, L"Static", L"no est\u00e1 Mirvane"));
  // The folder on a line of its own, whole.
  EXPECT_NE(dicho.find(L"\n" + kSinMirvane.wstring() + L"\r"), std::wstring::npos)
      << pontexa::platform::Utf8FromWide(dicho);
  Fotografiar(aviso, "instalador-sin-mirvane.png");
  PostMessageW(aviso, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(EsperarA([&] { return Aviso() == nullptr && PaginaDeLaCarpeta() != nullptr; }));
  EXPECT_FALSE(fs::exists(kSinMirvane / L"Pontexa.exe"));

  Elegir(PaginaDeLaCarpeta(), kConIni);
  const HWND final = FinalSinAviso();
  ASSERT_NE(final, nullptr);
  HWND abrir = Hijo(final, L"Button", L"Abrir Pontexa ahora");
  EXPECT_EQ(SendMessageW(abrir, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(fs::exists(kConIni / L"Pontexa.exe"));
  Fotografiar(final, "instalador-final.png");

  // "Terminar": the installer ends and the dialog opens, by hand.
  PostMessageW(final, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(final, IDOK)));
  ASSERT_EQ(WaitForSingleObject(proceso_.hProcess, 60000), WAIT_OBJECT_0);
  HWND dialogo = nullptr;
  ASSERT_TRUE(EsperarA([&] {
    for (HWND w : DeNivelSuperior()) {
      if (Clase(w) == L"TMForm" && IsWindowVisible(w)) dialogo = w;
    }
    return dialogo != nullptr;
  }));
  EXPECT_EQ(Texto(dialogo), L"Exportar e importar datos entre Mirvane y SAGA");
  HANDLE pontexa = OpenProcess(SYNCHRONIZE, FALSE, Proceso(dialogo));
  PostMessageW(dialogo, WM_CLOSE, 0, 0);
  if (pontexa != nullptr) {
    EXPECT_EQ(WaitForSingleObject(pontexa, 60000), WAIT_OBJECT_0);
    CloseHandle(pontexa);
  }
}

// Mirvane's folder known by its program alone (a version's own name,
// Mirvane*.exe): no warning, the installation goes through.
TEST_F(Instalador, KnowsMirvaneByItsProgram) {
  Arrancar();
  HWND ventana = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (ventana = PaginaDeLaCarpeta()) != nullptr; }));
  Elegir(ventana, kConPrograma);
  const HWND final = FinalSinAviso();
  ASSERT_NE(final, nullptr);
  EXPECT_TRUE(fs::exists(kConPrograma / L"Pontexa.exe"));
  // Left without opening Pontexa.
  SendMessageW(Hijo(final, L"Button", L"Abrir Pontexa ahora"), BM_SETCHECK, BST_UNCHECKED, 0);
  PostMessageW(final, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(final, IDOK)));
  EXPECT_EQ(WaitForSingleObject(proceso_.hProcess, 60000), WAIT_OBJECT_0);
}

}  // namespace
