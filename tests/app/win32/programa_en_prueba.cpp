/*
 * Helpers for tests that drive a separate process through its windows: paths converted to Windows
 * form, an exchange folder prepared, windows found by text or id, another process's list view read
 * through memory allocated inside that process, and screen pictures. ProgramaEnPrueba registers a
 * plain window class and clears the state file and environment variables in SetUp. Arrancar starts
 * the program with CreateProcessW, and EsperarA polls, pumping this thread's messages between
 * checks. TearDown kills a process still running and destroys the parent window. proceso_ holds
 * the started process's handles and is replaced on each Arrancar.
 */
#include "programa_en_prueba.h"

#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "pantalla.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"
#include "support/temp_folder.h"
#include "transferencia/transferencia.h"
#include "ventanas.h"

namespace fs = std::filesystem;

namespace pontexa::prueba {

std::wstring RutaWindows(const std::string& ruta) {
  std::wstring ancha = fs::path(platform::PathFromUtf8(ruta)).wstring();
  // An absolute POSIX path such as /build/x gets the Z: prefix before its slashes become
  // backslashes, giving Z:\build\x; a path with a drive only has its slashes turned.
  if (!ancha.empty() && ancha[0] == L'/') ancha = L"Z:" + ancha;
  for (wchar_t& c : ancha) {
    if (c == L'/') c = L'\\';
  }
  return ancha;
}

const std::wstring& Programa() {
  // Computed once on the first call, and the static keeps the returned reference valid for the
  // whole run.
  static const std::wstring programa = RutaWindows(PONTEXA_PROGRAMA);
  return programa;
}

const fs::path& ArchivoDeEstado() {
  static const fs::path estado = fs::path(Programa()).parent_path() / L"Mirvane.ini";
  return estado;
}

// Removes the six listed tables first so no file left by an earlier test survives; errors from
// creating or removing are collected in error and ignored.
void CentroEnQorda(const fs::path& saga) {
  std::error_code error;
  fs::create_directories(kQorda, error);
  for (const wchar_t* tabla : kTablas) fs::remove(kQorda / tabla, error);
  // The export's copies go to a temporary folder that is removed when aparte leaves scope at the
  // end of the function.
  const test_support::TempFolder aparte;
  transferencia::Transferir({.direccion = transferencia::Direccion::Exportar, .archivo = saga, .carpeta = kQorda,
                             .ajustes = {','}, .copias = aparte / "copias"});
  // These two tables are then overwritten with the sample school's files, replacing any file of
  // that name.
  for (const wchar_t* tabla : {L"DIASHORAST.DBF", L"SOLUC.DBF"}) {
    fs::copy_file(fs::path(RutaWindows(PONTEXA_SOURCE_DIR "/ejemplos/qorda")) / tabla, kQorda / tabla,
                  fs::copy_options::overwrite_existing);
  }
}

std::vector<std::string> TablasDeQorda() {
  std::vector<std::string> tablas;
  for (const wchar_t* tabla : kTablas) {
    const fs::path ruta = kQorda / tabla;
    // Each entry is the table name, ": " and the whole file content, so one failure message shows
    // every table.
    tablas.push_back(U8(tabla) + ": " + (fs::exists(ruta) ? test_support::ReadBytes(ruta) : std::string("(no existe)")));
  }
  return tablas;
}

HWND PorTexto(HWND raiz, const std::wstring& texto) {
  // Descendientes covers children at every depth, so the first match in enumeration order wins;
  // nullptr when none matches.
  for (HWND w : Descendientes(raiz)) {
    if (Texto(w) == texto) return w;
  }
  return nullptr;
}

HWND PorId(HWND raiz, int id) {
  for (HWND w : Descendientes(raiz)) {
    if (GetDlgCtrlID(w) == id) return w;
  }
  return nullptr;
}

std::string Hexadecimal(HWND ventana) {
  char texto[24];
  // Only the low 32 bits are printed, in uppercase hex with no prefix or padding; for example a
  // handle 0x000A01B2 gives A01B2.
  std::snprintf(texto, sizeof texto, "%lX",
                static_cast<unsigned long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ventana))));
  return texto;
}

std::wstring TextoPedido(HWND ventana) {
  DWORD_PTR largo = 0;
  // A 5-second timeout with SMTO_ABORTIFHUNG makes a hung target return an empty string instead of
  // blocking the test.
  if (!SendMessageTimeoutW(ventana, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &largo)) return {};
  // One extra character for the terminating null that WM_GETTEXT writes; resizing to the count
  // copied drops it.
  std::wstring texto(largo + 1, L'\0');
  DWORD_PTR copiado = 0;
  if (!SendMessageTimeoutW(ventana, WM_GETTEXT, texto.size(), reinterpret_cast<LPARAM>(texto.data()), SMTO_ABORTIFHUNG,
                           5000, &copiado)) {
    return {};
  }
  texto.resize(copiado);
  return texto;
}

HWND QueEmpiezaPor(const std::vector<HWND>& ventanas, const std::wstring& inicio) {
  for (HWND w : ventanas) {
    // rfind at position 0 matches only at the start, so this is a prefix test; an empty inicio
    // matches the first window.
    if (TextoPedido(w).rfind(inicio, 0) == 0) return w;
  }
  return nullptr;
}

std::string U8(const std::wstring& texto) { return platform::Utf8FromWide(texto); }

void FotografiarZona(const RECT& zona, const std::string& foto) {
  const RECT pantalla = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT dentro;
  // The zone is clipped to the primary screen, and a zone wholly off it writes no picture.
  if (!IntersectRect(&dentro, &zona, &pantalla)) return;
  // Pictures go under the build tree's tests/app/win32 folder; whether the save succeeds is not
  // reported.
  Imagen::DeLaPantalla(dentro).GuardarPng(fs::path(RutaWindows(PONTEXA_BINARY_DIR)) / "tests" / "app" / "win32" /
                                          platform::PathFromUtf8(foto));
}

void Fotografiar(HWND ventana, const std::string& foto) {
  RECT zona;
  // The window rectangle includes its frame, in screen coordinates.
  GetWindowRect(ventana, &zona);
  FotografiarZona(zona, foto);
}

namespace {

// Memory in another process, for the list view's messages, which carry
// pointers the system does not carry across processes.
class MemoriaAjena {
 public:
  MemoriaAjena(HWND ventana, std::size_t bytes) : bytes_(bytes) {
    DWORD id = 0;
    GetWindowThreadProcessId(ventana, &id);
    proceso_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    // If OpenProcess fails, nothing is allocated and Valida is false.
    if (proceso_ != nullptr) direccion_ = VirtualAllocEx(proceso_, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  }
  // The remote block is freed before closing the process handle that freeing it needs.
  ~MemoriaAjena() {
    if (direccion_ != nullptr) VirtualFreeEx(proceso_, direccion_, 0, MEM_RELEASE);
    if (proceso_ != nullptr) CloseHandle(proceso_);
  }
  // Copying is deleted because two copies would free the same remote block and close the same
  // handle twice.
  MemoriaAjena(const MemoriaAjena&) = delete;
  MemoriaAjena& operator=(const MemoriaAjena&) = delete;

  char* Direccion() const { return static_cast<char*>(direccion_); }
  // Offsets count from the start of the remote block, and the caller keeps desde plus bytes within
  // the size it asked for.
  bool Escribir(std::size_t desde, const void* datos, std::size_t bytes) {
    return WriteProcessMemory(proceso_, Direccion() + desde, datos, bytes, nullptr) != FALSE;
  }
  bool Leer(std::size_t desde, void* datos, std::size_t bytes) const {
    return ReadProcessMemory(proceso_, Direccion() + desde, datos, bytes, nullptr) != FALSE;
  }
  bool Valida() const { return direccion_ != nullptr && bytes_ > 0; }

 private:
  HANDLE proceso_ = nullptr;
  void* direccion_ = nullptr;
  std::size_t bytes_;
};

// Capacity, in wide characters, of the text buffer that follows the LVITEMW in the remote block.
constexpr std::size_t kLetras = 2048;

}  // namespace

std::vector<std::vector<std::wstring>> FilasDeLaLista(HWND lista) {
  std::vector<std::vector<std::wstring>> filas;
  // Layout of the remote block: an LVITEMW at offset 0, then kLetras wide characters that its
  // pszText points to.
  MemoriaAjena memoria(lista, sizeof(LVITEMW) + kLetras * sizeof(wchar_t));
  if (!memoria.Valida()) return filas;
  // The column count comes from the list view's header control.
  const HWND cabecera = reinterpret_cast<HWND>(SendMessageW(lista, LVM_GETHEADER, 0, 0));
  const int columnas = static_cast<int>(SendMessageW(cabecera, HDM_GETITEMCOUNT, 0, 0));
  const int cuantas = static_cast<int>(SendMessageW(lista, LVM_GETITEMCOUNT, 0, 0));
  for (int fila = 0; fila < cuantas; ++fila) {
    std::vector<std::wstring> textos;
    for (int columna = 0; columna < columnas; ++columna) {
      LVITEMW elemento = {};
      elemento.iSubItem = columna;
      elemento.cchTextMax = static_cast<int>(kLetras);
      // pszText must be an address in the list's own process, since the list writes the text
      // there.
      elemento.pszText = reinterpret_cast<wchar_t*>(memoria.Direccion() + sizeof(LVITEMW));
      // Rewritten for every cell; only iSubItem changes between cells, and the row goes in wParam.
      memoria.Escribir(0, &elemento, sizeof elemento);
      const auto largo = static_cast<std::size_t>(
          SendMessageW(lista, LVM_GETITEMTEXTW, fila, reinterpret_cast<LPARAM>(memoria.Direccion())));
      // LVM_GETITEMTEXTW returns the characters copied without the null; clamping to kLetras keeps
      // the read inside the remote buffer.
      std::wstring texto(std::min(largo, kLetras), L'\0');
      memoria.Leer(sizeof(LVITEMW), texto.data(), texto.size() * sizeof(wchar_t));
      textos.push_back(texto);
    }
    filas.push_back(textos);
  }
  return filas;
}

void SeleccionarFila(HWND lista, int fila) {
  MemoriaAjena memoria(lista, sizeof(LVITEMW));
  LVITEMW estado = {};
  // Both selected and focused, as a click leaves a row; the row index goes in wParam.
  estado.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  estado.state = LVIS_SELECTED | LVIS_FOCUSED;
  memoria.Escribir(0, &estado, sizeof estado);
  SendMessageW(lista, LVM_SETITEMSTATE, fila, reinterpret_cast<LPARAM>(memoria.Direccion()));
}

bool Dentro(const RECT& interior, const RECT& exterior) {
  RECT comun;
  // IntersectRect fails when there is no overlap; an overlap equal to interior means all of it
  // lies inside. An empty interior gives false.
  return IntersectRect(&comun, &interior, &exterior) && EqualRect(&comun, &interior);
}

void ProgramaEnPrueba::SetUp() {
  WNDCLASSW clase = {};
  clase.lpfnWndProc = DefWindowProcW;
  clase.hInstance = GetModuleHandleW(nullptr);
  clase.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  clase.lpszClassName = L"PruebaMirvane";
  RegisterClassW(&clase);
  std::error_code error;
  // The started program inherits this environment, so clearing the state file and these variables
  // keeps an earlier test's settings from reaching it.
  fs::remove(ArchivoDeEstado(), error);
  for (const wchar_t* variable :
       {L"PONTEXA_MIRVANE_INI", L"PONTEXA_PRUEBA_SIN_MENSAJES", L"PONTEXA_PRUEBA_ARCHIVO", L"PONTEXA_PRUEBA_ACOPLE"}) {
    SetEnvironmentVariableW(variable, nullptr);
  }
}

void ProgramaEnPrueba::TearDown() {
  if (proceso_.hProcess != nullptr) {
    // A process still running is killed with exit code 1 before its handles are closed.
    if (WaitForSingleObject(proceso_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(proceso_.hProcess, 1);
    CloseHandle(proceso_.hProcess);
    CloseHandle(proceso_.hThread);
  }
  if (IsWindow(padre_)) DestroyWindow(padre_);
}

void ProgramaEnPrueba::CrearPadre(int x, int y, int anchoCliente, int altoCliente) {
  RECT marco = {0, 0, anchoCliente, altoCliente};
  // Grows the rectangle by frame and caption so the client area gets exactly the requested size.
  AdjustWindowRectEx(&marco, WS_OVERLAPPEDWINDOW, FALSE, 0);
  padre_ = CreateWindowExW(0, L"PruebaMirvane", L"Mirvane (prueba)", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                           marco.right - marco.left, marco.bottom - marco.top, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  // ASSERT_NE returns from this void function on failure, so UpdateWindow runs only with a window.
  ASSERT_NE(padre_, nullptr);
  UpdateWindow(padre_);
}

void ProgramaEnPrueba::Arrancar(const std::vector<std::string>& palabras) {
  // Handles from a previous start are closed first, but that process itself is left running.
  if (proceso_.hProcess != nullptr) {
    CloseHandle(proceso_.hProcess);
    CloseHandle(proceso_.hThread);
    proceso_ = {};
  }
  // The program path is quoted as the first word so spaces in it do not split the command line;
  // later words are appended unquoted after a space.
  std::wstring orden = L"\"" + Programa() + L"\"";
  for (const std::string& palabra : palabras) orden += L" " + platform::WideFromUtf8(palabra);
  STARTUPINFOW inicio = {};
  inicio.cb = sizeof inicio;
  // CreateProcessW may modify the command-line buffer, which is why the mutable orden.data() is
  // passed.
  ASSERT_TRUE(CreateProcessW(Programa().c_str(), orden.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio,
                             &proceso_))
      << GetLastError();
}

bool ProgramaEnPrueba::EsperarA(const std::function<bool()>& listo, int segundos) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (std::chrono::steady_clock::now() < limite) {
    if (listo()) return true;
    // Waits up to 50 ms for the process to end or a message to arrive, then dispatches every
    // queued message so this thread's windows keep responding while polling.
    MsgWaitForMultipleObjects(1, &proceso_.hProcess, FALSE, 50, QS_ALLINPUT);
    MSG mensaje;
    while (PeekMessageW(&mensaje, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&mensaje);
      DispatchMessageW(&mensaje);
    }
  }
  // One last check after the deadline, so a condition that became true during the final wait still
  // counts.
  return listo();
}

bool ProgramaEnPrueba::Terminado() { return WaitForSingleObject(proceso_.hProcess, 0) == WAIT_OBJECT_0; }

bool ProgramaEnPrueba::EsperarFin() {
  return EsperarA([this] { return Terminado(); });
}

DWORD ProgramaEnPrueba::CodigoDeSalida() {
  // STILL_ACTIVE remains if GetExitCodeProcess fails, and it is also what a running process
  // reports.
  DWORD salida = STILL_ACTIVE;
  GetExitCodeProcess(proceso_.hProcess, &salida);
  return salida;
}

HWND ProgramaEnPrueba::Formulario() {
  // Docked as a child, the form is found under the parent; otherwise among the process's top-level
  // windows.
  if (padre_ != nullptr) {
    if (HWND hija = FindWindowExW(padre_, nullptr, L"TMForm", nullptr)) return hija;
  }
  return VentanaDelProceso(proceso_.dwProcessId, L"TMForm");
}

HWND ProgramaEnPrueba::FormularioVisible() {
  HWND form = Formulario();
  return form != nullptr && IsWindowVisible(form) ? form : nullptr;
}

HWND ProgramaEnPrueba::CajaDelProceso(const std::wstring& titulo, const std::wstring& parte) {
  for (HWND w : DeNivelSuperior()) {
    DWORD duenno = 0;
    GetWindowThreadProcessId(w, &duenno);
    // #32770 is the system dialog class; only visible dialogs of the started process whose title
    // matches exactly qualify.
    if (duenno != proceso_.dwProcessId || Clase(w) != L"#32770" || Texto(w) != titulo || !IsWindowVisible(w)) continue;
    if (parte.empty()) return w;
    for (HWND control : Descendientes(w)) {
      // Any visible control whose text contains parte is enough, and the first such dialog in
      // enumeration order is returned.
      if (IsWindowVisible(control) && TextoPedido(control).find(parte) != std::wstring::npos) return w;
    }
  }
  return nullptr;
}

HWND ProgramaEnPrueba::EsperarCaja(const std::wstring& titulo, const std::wstring& parte) {
  HWND caja = nullptr;
  // The assignment inside the condition keeps the dialog found; caja stays nullptr when the wait
  // times out.
  EsperarA([&] { return (caja = CajaDelProceso(titulo, parte)) != nullptr; });
  return caja;
}

bool ProgramaEnPrueba::FotografiarDibujada(HWND ventana, const std::string& foto, int letras) {
  const bool dibujada = EsperarA([&] {
    RECT cliente;
    GetClientRect(ventana, &cliente);
    // Turns the client rectangle's two corners into screen coordinates for the capture.
    MapWindowPoints(ventana, nullptr, reinterpret_cast<POINT*>(&cliente), 2);
    const Imagen imagen = Imagen::DeLaPantalla(cliente);
    // A pixel is dark when its channels sum below 200; more than letras dark pixels means text has
    // been drawn.
    return imagen.Contar({0, 0, imagen.Ancho(), imagen.Alto()}, [](Color c) { return c.r + c.g + c.b < 200; }) > letras;
  }, 30);
  Fotografiar(ventana, foto);
  return dibujada;
}

RECT ProgramaEnPrueba::ClienteDelPadre() {
  RECT cliente;
  GetClientRect(padre_, &cliente);
  MapWindowPoints(padre_, nullptr, reinterpret_cast<POINT*>(&cliente), 2);
  return cliente;
}

std::string ProgramaEnPrueba::Estado() {
  // The state file's bytes, or "(sin archivo)" when it does not exist.
  return fs::exists(ArchivoDeEstado()) ? test_support::ReadBytes(ArchivoDeEstado()) : "(sin archivo)";
}

}  // namespace pontexa::prueba
