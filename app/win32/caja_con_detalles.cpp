#include "app/win32/caja_con_detalles.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/aplicacion.h"
#include "app/lineas_de_caja.h"
#include "app/win32/dialogos_win32.h"
#include "platform/wide_text.h"

namespace pontexa::app {

namespace {

// A task dialog's width, in dialog units (a quarter of a character): as wide
// as the longest line, so no line wraps, within what a small screen shows.
constexpr UINT kAnchoMinimo = 180;

using FuncionDialogoDeTareas = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Only the common controls of version 6 export it: looked up here, so the
// program still starts where an older version is all there is.
FuncionDialogoDeTareas DialogoDeTareas() {
  HMODULE controles = LoadLibraryW(L"comctl32.dll");
  if (controles == nullptr) return nullptr;
  FARPROC funcion = GetProcAddress(controles, "TaskDialogIndirect");
  return reinterpret_cast<FuncionDialogoDeTareas>(reinterpret_cast<void*>(funcion));
}

// The client width, in a task dialog's units (a quarter of its font's mean
// character), that holds the widest line of `texto` beside the main icon,
// within the screen's work area: the dialog breaks no line that fits.
UINT AnchoSinPartir(HWND dueno, const std::wstring& texto, bool conIcono) {
  HFONT fuente = CrearFuenteDeMensajes();
  const SIZE lineas = MedirTexto(fuente, texto);
  HDC dc = GetDC(nullptr);
  const HGDIOBJ antes = SelectObject(dc, fuente);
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
  LONG pixeles = lineas.cx + (conIcono ? GetSystemMetrics(SM_CXICON) : 0) + 12 * media;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dueno, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    pixeles = std::min<LONG>(pixeles, monitor.rcWork.right - monitor.rcWork.left - 4 * media);
  }
  return static_cast<UINT>(std::max<LONG>(static_cast<LONG>(kAnchoMinimo), MulDiv(pixeles, 4, media) + 1));
}

// A task dialog with these buttons (in Spanish whatever the system's
// language): the one pressed, or nothing where the system has none.
std::optional<int> EnDialogoDeTareas(HWND dueno, const std::wstring& titulo, const std::wstring& texto, PCWSTR icono,
                                     const std::vector<TASKDIALOG_BUTTON>& botones, int porDefecto) {
  const FuncionDialogoDeTareas funcion = DialogoDeTareas();
  if (funcion == nullptr) return std::nullopt;
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = dueno;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = titulo.c_str();
  config.pszMainIcon = icono;
  config.pszContent = texto.c_str();
  config.cButtons = static_cast<UINT>(botones.size());
  config.pButtons = botones.data();
  config.nDefaultButton = porDefecto;
  config.cxWidth = AnchoSinPartir(dueno, texto, icono != nullptr);
  int pulsado = 0;
  if (FAILED(funcion(&config, &pulsado, nullptr, nullptr))) return std::nullopt;
  return pulsado;
}

// --- The final message -------------------------------------------------------

constexpr int kIdTexto = 100, kIdNota = 101, kIdDetalles = 102, kIdBotonDetalles = 103;
// The details' area when open: columns and lines of its fixed-width font.
constexpr int kColumnasDeDetalles = 100, kLineasDeDetalles = 20;
constexpr DWORD kEstiloDeLaCaja = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The box's texts as Windows takes them: the title, the text and the note
// broken into lines, the details as they are.
struct Textos {
  std::wstring titulo, texto, nota, detalles;
};

Textos TextosDe(const CajaConDetalles& datos) {
  return {platform::WideFromUtf8(kTituloAplicacion), platform::WideFromUtf8(PartirEnLineas(datos.texto)),
          platform::WideFromUtf8(PartirEnLineas(datos.nota)), platform::WideFromUtf8(datos.detalles)};
}

struct Caja {
  const CajaConDetalles* datos = nullptr;
  const Textos* textos = nullptr;
  HFONT fuente = nullptr, fija = nullptr;
  bool abierta = false;
};

// Every control in its place, and the box as large as they need, for the
// details closed or open; then whole within the work area.
void Disponer(HWND ventana, Caja& caja) {
  TEXTMETRICW medidas = {};
  HDC dc = GetDC(ventana);
  HGDIOBJ antes = SelectObject(dc, caja.fuente);
  GetTextMetricsW(dc, &medidas);
  SelectObject(dc, caja.fija);
  TEXTMETRICW fijas = {};
  GetTextMetricsW(dc, &fijas);
  SelectObject(dc, antes);
  ReleaseDC(ventana, dc);

  const CajaConDetalles& datos = *caja.datos;
  const int margen = std::max<int>(11, medidas.tmHeight);
  const SIZE texto = MedirTexto(caja.fuente, caja.textos->texto);
  const SIZE nota = MedirTexto(caja.fuente, caja.textos->nota);
  const SIZE rotulo = MedirTexto(caja.fuente, L"Ocultar detalles");
  const int altoBoton = medidas.tmHeight * 7 / 4 + 2;
  const int anchoBoton = std::max<int>(88, rotulo.cx + 4 * medidas.tmAveCharWidth);
  RECT sobre = datos.sobre;
  if (IsRectEmpty(&sobre) && datos.dueno != nullptr) GetWindowRect(datos.dueno, &sobre);
  const RECT trabajo = AreaDeTrabajo(IsRectEmpty(&sobre) ? RECT{0, 0, 1, 1} : sobre);
  RECT marco = {0, 0, 0, 0};
  AdjustWindowRectEx(&marco, kEstiloDeLaCaja, FALSE, WS_EX_DLGMODALFRAME);
  const int maximoAncho = (trabajo.right - trabajo.left) - (marco.right - marco.left) - 2 * margen;
  const int maximoAlto = (trabajo.bottom - trabajo.top) - (marco.bottom - marco.top);

  int ancho = std::max<int>({texto.cx, nota.cx, 2 * anchoBoton + margen, 300});
  if (caja.abierta) ancho = std::max<int>(ancho, kColumnasDeDetalles * fijas.tmAveCharWidth);
  ancho = std::min(ancho, maximoAncho);
  int y = margen;
  MoveWindow(GetDlgItem(ventana, kIdTexto), margen, y, ancho, texto.cy, FALSE);
  y += texto.cy;
  if (!caja.textos->nota.empty()) {
    y += margen / 2;
    MoveWindow(GetDlgItem(ventana, kIdNota), margen, y, ancho, nota.cy, FALSE);
    y += nota.cy;
  }
  y += margen;
  HWND detalles = GetDlgItem(ventana, kIdDetalles);
  if (caja.abierta) {
    const int resto = maximoAlto - y - altoBoton - 2 * margen;
    const int alto = std::max<int>(3 * fijas.tmHeight, std::min<int>(resto, kLineasDeDetalles * fijas.tmHeight));
    MoveWindow(detalles, margen, y, ancho, alto, FALSE);
    y += alto + margen;
  }
  ShowWindow(detalles, caja.abierta ? SW_SHOW : SW_HIDE);
  if (HWND boton = GetDlgItem(ventana, kIdBotonDetalles)) {
    MoveWindow(boton, margen, y, anchoBoton, altoBoton, FALSE);
    SetWindowTextW(boton, caja.abierta ? L"Ocultar detalles" : L"Mostrar detalles");
  }
  MoveWindow(GetDlgItem(ventana, IDOK), margen + ancho - anchoBoton, y, anchoBoton, altoBoton, FALSE);
  y += altoBoton + margen;

  RECT exterior = {0, 0, ancho + 2 * margen, y};
  AdjustWindowRectEx(&exterior, kEstiloDeLaCaja, FALSE, WS_EX_DLGMODALFRAME);
  SetWindowPos(ventana, nullptr, 0, 0, exterior.right - exterior.left, exterior.bottom - exterior.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(ventana, nullptr, TRUE);
}

INT_PTR CALLBACK ProcedimientoDeLaCaja(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  auto* caja = reinterpret_cast<Caja*>(GetWindowLongPtrW(ventana, DWLP_USER));
  switch (mensaje) {
    case WM_INITDIALOG: {
      caja = reinterpret_cast<Caja*>(l);
      SetWindowLongPtrW(ventana, DWLP_USER, l);
      const CajaConDetalles& datos = *caja->datos;
      const RECT nada = {0, 0, 0, 0};
      const Textos& textos = *caja->textos;
      CrearControl(ventana, L"STATIC", textos.texto, SS_LEFT | SS_NOPREFIX, kIdTexto, nada, caja->fuente);
      if (!textos.nota.empty()) CrearControl(ventana, L"STATIC", textos.nota, SS_LEFT | SS_NOPREFIX, kIdNota, nada, caja->fuente);
      if (!textos.detalles.empty()) {
        HWND area = CrearControl(ventana, L"EDIT", L"",
                                 WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                     ES_AUTOHSCROLL | WS_TABSTOP,
                                 kIdDetalles, nada, caja->fija, WS_EX_CLIENTEDGE);
        // No limit of 32 767 characters: a district's details are longer.
        SendMessageW(area, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(area, ConFinesDeLineaDeWindows(textos.detalles).c_str());
        CrearControl(ventana, L"BUTTON", L"Mostrar detalles", BS_PUSHBUTTON | WS_TABSTOP, kIdBotonDetalles, nada,
                     caja->fuente);
      }
      HWND aceptar = CrearControl(ventana, L"BUTTON", L"Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, nada, caja->fuente);
      Disponer(ventana, *caja);
      RECT sobre = datos.sobre;
      if (IsRectEmpty(&sobre) && datos.dueno != nullptr) GetWindowRect(datos.dueno, &sobre);
      if (IsRectEmpty(&sobre)) sobre = AreaDeTrabajo(RECT{0, 0, 1, 1});
      ColocarSobre(ventana, sobre);
      SetFocus(aceptar);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        EndDialog(ventana, IDOK);
        return TRUE;
      }
      if (LOWORD(w) == kIdBotonDetalles && caja != nullptr) {
        caja->abierta = !caja->abierta;
        Disponer(ventana, *caja);
        // Grown down and right from where it stood: moved as far as it needs
        // to be seen whole.
        ColocarSobre(ventana, RECT{});
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void MostrarCajaConDetalles(const CajaConDetalles& datos) {
  const Textos textos = TextosDe(datos);
  Caja caja{&datos, &textos, CrearFuenteDeMensajes(), CrearFuenteFija(), false};
  DialogoModal(datos.dueno, textos.titulo, kEstiloDeLaCaja, ProcedimientoDeLaCaja, reinterpret_cast<LPARAM>(&caja));
  DeleteObject(caja.fuente);
  DeleteObject(caja.fija);
}

void MostrarCaja(HWND dueno, const std::string& textoUtf8, bool error) {
  const std::wstring titulo = platform::WideFromUtf8(kTituloAplicacion);
  const std::wstring texto = platform::WideFromUtf8(PartirEnLineas(textoUtf8));
  if (EnDialogoDeTareas(dueno, titulo, texto, error ? TD_ERROR_ICON : nullptr, {{IDOK, L"Aceptar"}}, IDOK)) return;
  MessageBoxW(dueno, texto.c_str(), titulo.c_str(), MB_OK | (error ? MB_ICONERROR : 0));
}

bool Preguntar(HWND dueno, const std::string& textoUtf8, const std::string& accionUtf8) {
  constexpr int kIdAccion = 100;
  const std::wstring titulo = platform::WideFromUtf8(kTituloAplicacion);
  const std::wstring texto = platform::WideFromUtf8(PartirEnLineas(textoUtf8));
  const std::wstring accion = platform::WideFromUtf8(accionUtf8);
  // Doing nothing is the safe answer: Enter and Escape choose it.
  const std::optional<int> pulsado = EnDialogoDeTareas(
      dueno, titulo, texto, TD_WARNING_ICON, {{kIdAccion, accion.c_str()}, {IDCANCEL, L"Cancelar"}}, IDCANCEL);
  if (pulsado) return *pulsado == kIdAccion;
  const std::wstring conRespuestas = texto + L"\n\n«Aceptar»: " + accion + L".";
  return MessageBoxW(dueno, conRespuestas.c_str(), titulo.c_str(), MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING) == IDOK;
}

}  // namespace pontexa::app
