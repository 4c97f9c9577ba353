#pragma once

// The test build of Pontexa.exe driven from outside, as Mirvane and a person
// drive it: a parent window of the test's own (Mirvane's), the program
// started directly with its words, its windows found by class and text, its
// controls pressed with messages, and the pictures of the screen. Runs under
// Wine on a real X server (Xvfb).

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pontexa::prueba {

// A build path as Windows names it: under Wine the build tree is on drive Z:.
std::wstring RutaWindows(const std::string& ruta);

// The test build of Pontexa.exe, its Mirvane.ini and the exchange folder.
const std::wstring& Programa();
const std::filesystem::path& ArchivoDeEstado();
inline const std::filesystem::path kQorda = L"C:\\QORDA";
inline const wchar_t* const kTablas[] = {L"ASIGNOMT.DBF", L"PROFT.DBF", L"AULAT.DBF",
                                         L"GRUPOST.DBF",  L"ASIGT.DBF", L"DIASHORAST.DBF"};

// C:\QORDA as a school has it: the six tables of the export of `saga` (that
// export's copy kept apart from the program's), with the days and hours and
// the timetable Mirvane solved (the sample school's, ejemplos/qorda).
void CentroEnQorda(const std::filesystem::path& saga);
// The six tables, name and bytes ("(no existe)" for one missing).
std::vector<std::string> TablasDeQorda();

// The first descendant of `raiz` whose text is `texto`.
HWND PorTexto(HWND raiz, const std::wstring& texto);
// The first descendant of `raiz` with that control id.
HWND PorId(HWND raiz, int id);
// A window handle in hexadecimal, as Mirvane passes it.
std::string Hexadecimal(HWND ventana);
// A window's text as the window itself gives it (a control of another
// process keeps its own: an edit control's is not its window text).
std::wstring TextoPedido(HWND ventana);
// The window among `ventanas` whose text starts with `inicio`.
HWND QueEmpiezaPor(const std::vector<HWND>& ventanas, const std::wstring& inicio);
std::string U8(const std::wstring& texto);
// A picture of a window as the screen shows it, beside the test program.
void Fotografiar(HWND ventana, const std::string& foto);
// The same of a part of the screen.
void FotografiarZona(const RECT& zona, const std::string& foto);

// The rows of another process's list view, each a list of its columns'
// texts; and one of its rows selected, as a click would.
std::vector<std::vector<std::wstring>> FilasDeLaLista(HWND lista);
void SeleccionarFila(HWND lista, int fila);

// `interior` lies whole inside `exterior`.
bool Dentro(const RECT& interior, const RECT& exterior);

class ProgramaEnPrueba : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Mirvane's window, with a client area of the given size.
  void CrearPadre(int x, int y, int anchoCliente, int altoCliente);
  // Starts the program with these words (none: by hand).
  void Arrancar(const std::vector<std::string>& palabras);
  void Arrancar(const std::string& palabra, const std::string& handle) { Arrancar({palabra, handle}); }

  // Pumps this thread's messages (the parent window's, and with them the
  // events the docked dialog shares) until `listo` holds or the time runs
  // out; then says whether it holds.
  bool EsperarA(const std::function<bool()>& listo, int segundos = 60);
  bool Terminado();
  bool EsperarFin();
  // The exit code of the program once it has ended.
  DWORD CodigoDeSalida();
  // The form of the started program: a child of the parent, else its own
  // top-level window (owned by the parent when docked as a pop-up).
  HWND Formulario();
  HWND FormularioVisible();
  // A visible top-level window of the started program with that title,
  // whose text holds `parte` in one of its controls (empty: any).
  HWND CajaDelProceso(const std::wstring& titulo, const std::wstring& parte = {});
  // Waits for it, as above.
  HWND EsperarCaja(const std::wstring& titulo, const std::wstring& parte = {});
  // A picture of `ventana` once the screen shows its text (dark letters in
  // its client area), beside the test program; false when it never does.
  bool FotografiarDibujada(HWND ventana, const std::string& foto, int letras = 150);
  // The RECT of the parent's client area on the screen.
  RECT ClienteDelPadre();
  std::string Estado();

  HWND padre_ = nullptr;
  PROCESS_INFORMATION proceso_ = {};
};

}  // namespace pontexa::prueba
