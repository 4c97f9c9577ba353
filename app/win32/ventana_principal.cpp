/*
 * Draws the program's main form with plain Win32 and forwards its events to the program logic held
 * in `logica_`. The form contains three gradient-painted panels holding labels and owner-drawn
 * buttons. The constructor registers two window classes, builds the form and its panels, then
 * creates the logic with a view: either this object or the one `vista` returns. Button clicks go
 * from a panel to the form, then to `Pulsado`, then to the logic. `Ejecutar` runs the thread's
 * message loop, with its own keys handled ahead of `IsDialogMessageW`. Closing runs `FormClose`
 * exactly once, either from `WM_CLOSE` or, when docked, from `WM_DESTROY`, and the loop ends on
 * the quit that `WM_DESTROY` posts.
 */
#include "app/win32/ventana_principal.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/aplicacion.h"
#include "app/ayuda.h"
#include "app/win32/caja_con_detalles.h"
#include "app/win32/ventana_datos_anteriores.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"

namespace pontexa::app {

namespace {

// Window class names registered in `CrearComponentes`, one for the form and one for the panels.
constexpr wchar_t kClaseFormulario[] = L"TMForm";
constexpr wchar_t kClasePanel[] = L"TDraw3D";

// Control ids, also what WM_COMMAND carries.
enum : int {
  // The three panels. `GradienteDe` tells the lower one by its id.
  kIdDraw3D1 = 101, kIdDraw3D2, kIdDraw3D3,
  kIdBExportar = 201, kIdBClose, kIdBImportar, kIdButton1, kIdBDatosAnteriores,
  kIdLabel1 = 301, kIdLabel3, kIdLabel4,
};

// `inicio`, `medio` and `fin` are the colours at the top, middle and bottom of a panel. `relleno`
// is laid down first, before the rows are drawn.
struct Gradiente {
  COLORREF inicio, medio, fin, relleno;
};
constexpr Gradiente kInferior = {RGB(194, 205, 254), RGB(207, 242, 254), RGB(204, 216, 230), RGB(204, 216, 230)};
constexpr Gradiente kSuperior = {RGB(249, 211, 125), RGB(255, 255, 255), RGB(255, 238, 221), RGB(0, 255, 0)};

// Only the lower panel uses `kInferior`; both upper panels use `kSuperior`.
const Gradiente& GradienteDe(int id) { return id == kIdDraw3D1 ? kInferior : kSuperior; }

// Integer linear interpolation: a=0, b=100, paso=1, pasos=4 gives 25. `pasos` is raised to 1 so a
// panel with a zero-height half does not divide by zero.
int Mezcla(int a, int b, int paso, int pasos) { return a + (b - a) * paso / std::max(pasos, 1); }

COLORREF Entre(COLORREF a, COLORREF b, int paso, int pasos) {
  return RGB(Mezcla(GetRValue(a), GetRValue(b), paso, pasos), Mezcla(GetGValue(a), GetGValue(b), paso, pasos),
             Mezcla(GetBValue(a), GetBValue(b), paso, pasos));
}

HFONT CrearFuente(int alto, bool negrita, const wchar_t* nombre) {
  // A negative height asks for that character height in pixels rather than that cell height.
  return CreateFontW(-alto, 0, 0, 0, negrita ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, nombre);
}

// The OK kind's glyph: a green check mark.
void DibujarMarca(HDC dc, int x, int y, bool activo) {
  // Disabled buttons draw their glyph in the gray text colour. The pen is deselected before it is
  // deleted.
  HPEN pluma = CreatePen(PS_SOLID, 2, activo ? RGB(0, 128, 0) : GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ antes = SelectObject(dc, pluma);
  const POINT trazo[] = {{x + 2, y + 8}, {x + 6, y + 12}, {x + 13, y + 3}};
  Polyline(dc, trazo, 3);
  SelectObject(dc, antes);
  DeleteObject(pluma);
}

// The close kind's glyph: a dark cross.
void DibujarCruz(HDC dc, int x, int y, bool activo) {
  HPEN pluma = CreatePen(PS_SOLID, 2, activo ? RGB(128, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ antes = SelectObject(dc, pluma);
  MoveToEx(dc, x + 3, y + 3, nullptr);
  LineTo(dc, x + 12, y + 12);
  MoveToEx(dc, x + 12, y + 3, nullptr);
  LineTo(dc, x + 3, y + 12);
  SelectObject(dc, antes);
  DeleteObject(pluma);
}

// UTF-8 text from the logic becomes UTF-16 for the W calls.
std::wstring Ancho(const std::string& texto) { return platform::WideFromUtf8(texto); }

// The Start menu's own entry, which the installer makes; a copy unpacked from
// the zip has none, so the dialog's own button is named too.
constexpr const char* kDatosAnterioresEnElMenu =
    "«Pontexa - Datos anteriores», en el menú Inicio, o el botón «Datos anteriores» al abrir Pontexa";

// Window handles carry 32 significant bits, sign-extended on 64-bit Windows.
HWND VentanaDe(std::uint32_t handle) {
  // Keeps the low 32 bits and sign-extends them. For example, 0xFFFF1234 becomes
  // 0xFFFFFFFFFFFF1234 on 64-bit, which is the value Windows uses for that handle.
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

}  // namespace

// Fonts and `fondo_` must exist before `CrearComponentes`, which uses them. The logic is created
// only after the windows exist, since `FormCreate` may already call the view. The system colour
// brush is owned by the system and is never deleted.
VentanaPrincipal::VentanaPrincipal(HINSTANCE instancia, EntornoWin32 entorno, VistaDeLaLogica vista)
    : instancia_(instancia), entorno_(std::move(entorno)) {
  fuente_ = CrearFuente(11, false, L"MS Sans Serif");
  fuenteNegrita_ = CrearFuente(11, true, L"MS Sans Serif");
  fuenteTitulo_ = CrearFuente(16, true, L"Arial");
  fondo_ = GetSysColorBrush(COLOR_BTNFACE);
  CrearComponentes();
  Vista& deLaLogica = vista ? vista(*this) : *this;
  logica_.emplace(deLaLogica, Entorno{entorno_.parametros, entorno_.transferencias, entorno_.archivoEstado,
                                      entorno_.carpetaInicial, kDatosAnterioresEnElMenu});
  logica_->FormCreate();
}

// The form is destroyed before the fonts, so no control is left holding a deleted font. `IsWindow`
// skips this when closing has already destroyed it.
VentanaPrincipal::~VentanaPrincipal() {
  if (IsWindow(formulario_)) DestroyWindow(formulario_);
  for (HFONT fuente : {fuente_, fuenteNegrita_, fuenteTitulo_}) DeleteObject(fuente);
}

void VentanaPrincipal::CrearComponentes() {
  WNDCLASSEXW clase = {};
  clase.cbSize = sizeof clase;
  clase.lpfnWndProc = ProcedimientoFormulario;
  clase.hInstance = instancia_;
  clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  clase.hbrBackground = fondo_;
  clase.lpszClassName = kClaseFormulario;
  RegisterClassExW(&clase);
  // The same structure is reused for the panel class. Its null background means the panel paints
  // everything itself in `WM_PAINT`.
  clase.lpfnWndProc = ProcedimientoPanel;
  clase.hbrBackground = nullptr;
  clase.lpszClassName = kClasePanel;
  RegisterClassExW(&clase);

  // A fixed dialog frame with a close box: no sizing border, no minimize or
  // maximize box; the client area is what the form's layout counts in.
  const DWORD estilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD extendido = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT marco = {0, 0, kAnchoDialogo, kAltoDialogo};
  AdjustWindowRectEx(&marco, estilo, FALSE, extendido);
  // `this` goes in as the create parameter, which `ProcedimientoFormulario` picks up on
  // `WM_NCCREATE`.
  formulario_ = CreateWindowExW(extendido, kClaseFormulario, L"Exportar e importar datos entre Mirvane y SAGA",
                                estilo, CW_USEDEFAULT, CW_USEDEFAULT, marco.right - marco.left,
                                marco.bottom - marco.top, nullptr, nullptr, instancia_, this);
  SendMessageW(formulario_, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_), FALSE);

  // Creation order is the tab order: the lower panel first, then the two
  // upper ones left to right.
  Draw3D1 = CrearPanel(kIdDraw3D1, 0, 168, 633, 97);
  Label1 = CrearControl(Draw3D1, L"STATIC", L"Pontexa para RX40 V-1.0", SS_LEFT, kIdLabel1, 8, 72, 213, 13,
                        fuenteNegrita_);
  BClose = CrearControl(Draw3D1, L"BUTTON", L"&Salir", BS_OWNERDRAW | WS_TABSTOP, kIdBClose, 256, 32, 89, 25, fuente_);
  Button1 = CrearControl(Draw3D1, L"BUTTON", L"F1 AYUDA", BS_OWNERDRAW | WS_TABSTOP, kIdButton1, 265, 67, 75, 18,
                         fuente_);
  BDatosAnteriores = CrearControl(Draw3D1, L"BUTTON", L"&Datos anteriores", BS_OWNERDRAW | WS_TABSTOP,
                                  kIdBDatosAnteriores, kBotonDatosAnteriores.x, kBotonDatosAnteriores.y,
                                  kBotonDatosAnteriores.ancho, kBotonDatosAnteriores.alto, fuente_);
  Draw3D2 = CrearPanel(kIdDraw3D2, 0, -1, 315, 169);
  Label3 = CrearControl(Draw3D2, L"STATIC", L"Transformar datos desde SAGA hacia Mirvane ", SS_LEFT, kIdLabel3, 24,
                        24, 265, 57, fuenteTitulo_);
  BExportar = CrearControl(Draw3D2, L"BUTTON", L"Aceptar", BS_OWNERDRAW | WS_TABSTOP, kIdBExportar, 96, 120, 89, 25,
                           fuente_);
  Draw3D3 = CrearPanel(kIdDraw3D3, 316, 0, 317, 169);
  Label4 = CrearControl(Draw3D3, L"STATIC", L"Transformar datos desde Mirvane hacia SAGA", SS_LEFT, kIdLabel4, 8, 24,
                        305, 57, fuenteTitulo_);
  BImportar = CrearControl(Draw3D3, L"BUTTON", L"Aceptar", BS_OWNERDRAW | WS_TABSTOP, kIdBImportar, 96, 120, 89, 25,
                           fuente_);
}

HWND VentanaPrincipal::CrearPanel(int id, int x, int y, int ancho, int alto) {
  // Panels get `this` too, for `ProcedimientoPanel`. `WS_EX_CONTROLPARENT` lets Tab move into
  // their child buttons.
  return CreateWindowExW(WS_EX_CONTROLPARENT, kClasePanel, L"", WS_CHILD | WS_VISIBLE, x, y, ancho, alto,
                         formulario_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instancia_, this);
}

HWND VentanaPrincipal::CrearControl(HWND padre, const wchar_t* clase, const wchar_t* texto, DWORD estilo, int id,
                                    int x, int y, int ancho, int alto, HFONT fuente) {
  // Standard control classes get no create parameter; their messages reach this object through
  // their parent panel.
  HWND control = CreateWindowExW(0, clase, texto, WS_CHILD | WS_VISIBLE | estilo, x, y, ancho, alto, padre,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instancia_, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fuente), FALSE);
  return control;
}

LRESULT CALLBACK VentanaPrincipal::ProcedimientoFormulario(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_NCCREATE) {
    auto* propia = static_cast<VentanaPrincipal*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(ventana, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(propia));
  }
  auto* propia = reinterpret_cast<VentanaPrincipal*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  // While `CreateWindowExW` is still running, `formulario_` is not yet set. The messages sent
  // during creation therefore go to `DefWindowProcW`, because `ProcesarFormulario` works on
  // `formulario_`.
  if (propia == nullptr || propia->formulario_ != ventana) return DefWindowProcW(ventana, mensaje, w, l);
  return propia->ProcesarFormulario(mensaje, w, l);
}

LRESULT CALLBACK VentanaPrincipal::ProcedimientoPanel(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_NCCREATE) {
    auto* propia = static_cast<VentanaPrincipal*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(ventana, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(propia));
  }
  auto* propia = reinterpret_cast<VentanaPrincipal*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  if (propia == nullptr) return DefWindowProcW(ventana, mensaje, w, l);
  // The panel's own handle is passed on, since all three panels share this object.
  return propia->ProcesarPanel(ventana, mensaje, w, l);
}

LRESULT VentanaPrincipal::ProcesarFormulario(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND:
      // Only click notifications are acted on; the buttons' other notifications are swallowed.
      if (HIWORD(w) == BN_CLICKED) Pulsado(LOWORD(w));
      return 0;
    // `IsDialogMessageW` asks for this when Enter is pressed and then clicks the button whose id
    // comes back.
    case DM_GETDEFID: {
      // Enter presses the focused button, else the default one (BExportar).
      const HWND foco = GetFocus();
      for (HWND boton : {BExportar, BClose, BImportar, Button1, BDatosAnteriores}) {
        if (foco == boton) return MAKELRESULT(GetDlgCtrlID(boton), DC_HASDEFID);
      }
      return MAKELRESULT(kIdBExportar, DC_HASDEFID);
    }
    case WM_SETCURSOR:
      if (espera_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // TRUE keeps `DefWindowProcW` from putting back the class arrow while the logic is busy.
        return TRUE;
      }
      break;
    case WM_CLOSE:
      logica_->FormClose();
      // Set before `DestroyWindow`, so the `WM_DESTROY` that follows does not call `FormClose` a
      // second time.
      cerrado_ = true;
      DestroyWindow(formulario_);
      return 0;
    case WM_DESTROY:
      // Docked, the parent's end may take the dialog with it without a
      // close: the status is written all the same, as Mirvane reads it.
      if (acople_ && !cerrado_) {
        cerrado_ = true;
        logica_->FormClose();
      }
      // The quit message ends the loop in `Ejecutar`.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(formulario_, mensaje, w, l);
}

LRESULT VentanaPrincipal::ProcesarPanel(HWND panel, UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT pintura;
      HDC dc = BeginPaint(panel, &pintura);
      PintarPanel(panel, dc);
      EndPaint(panel, &pintura);
      return 0;
    }
    // The static labels inside a panel send this message to the panel, their parent.
    case WM_CTLCOLORSTATIC: {
      // Labels are transparent over the gradient.
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkMode(dc, TRANSPARENT);
      // `Label1` is drawn in red, the other labels in the window text colour.
      SetTextColor(dc, reinterpret_cast<HWND>(l) == Label1 ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
      // A null brush with transparent mode leaves the gradient under the label showing.
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_DRAWITEM:
      // Owner-drawn buttons send `WM_DRAWITEM` to their parent, which is the panel.
      DibujarBoton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_COMMAND:
      // The buttons' clicks reach their panel; the form handles them.
      return SendMessageW(formulario_, mensaje, w, l);
    default:
      break;
  }
  return DefWindowProcW(panel, mensaje, w, l);
}

// The vertical gradient, start colour at the top, middle half-way, end at the
// bottom, drawn into an off-screen buffer so the labels never flicker.
void VentanaPrincipal::PintarPanel(HWND panel, HDC dc) {
  RECT area;
  GetClientRect(panel, &area);
  const Gradiente& g = GradienteDe(GetDlgCtrlID(panel));
  HDC memoria = CreateCompatibleDC(dc);
  // The client rect starts at 0,0, so `right` and `bottom` are its width and height.
  HBITMAP mapa = CreateCompatibleBitmap(dc, area.right, area.bottom);
  HGDIOBJ antes = SelectObject(memoria, mapa);
  HBRUSH relleno = CreateSolidBrush(g.relleno);
  FillRect(memoria, &area, relleno);
  DeleteObject(relleno);
  // The top half blends from `inicio` to `medio` over `mitad` rows. The bottom half blends from
  // `medio` to `fin`, with `pasos` one less than its row count, so the last row is exactly `fin`.
  // With 97 rows: mitad is 48, row 48 is `medio`, and row 96 has paso 48 of 48, giving `fin`.
  const int mitad = area.bottom / 2;
  for (int y = 0; y < area.bottom; ++y) {
    const COLORREF color = y < mitad ? Entre(g.inicio, g.medio, y, mitad)
                                     : Entre(g.medio, g.fin, y - mitad, area.bottom - 1 - mitad);
    // One brush per row, deleted right after it is used.
    HBRUSH pincel = CreateSolidBrush(color);
    const RECT fila = {0, y, area.right, y + 1};
    FillRect(memoria, &fila, pincel);
    DeleteObject(pincel);
  }
  // The finished buffer reaches the screen in a single copy.
  BitBlt(dc, 0, 0, area.right, area.bottom, memoria, 0, 0, SRCCOPY);
  SelectObject(memoria, antes);
  DeleteObject(mapa);
  DeleteDC(memoria);
}

void VentanaPrincipal::DibujarBoton(const DRAWITEMSTRUCT& boton) {
  HDC dc = boton.hDC;
  RECT caja = boton.rcItem;
  const bool pulsado = (boton.itemState & ODS_SELECTED) != 0;
  const bool activo = (boton.itemState & ODS_DISABLED) == 0;
  const bool foco = (boton.itemState & ODS_FOCUS) != 0;
  // `BExportar` is always outlined as the default, matching the fallback in `DM_GETDEFID`.
  const bool porDefecto = boton.hwndItem == BExportar;
  FillRect(dc, &caja, GetSysColorBrush(COLOR_BTNFACE));
  if (foco || porDefecto) {
    // The default or focused button's black outline.
    FrameRect(dc, &caja, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The push-button frame is drawn inside the black outline.
    InflateRect(&caja, -1, -1);
  }
  DrawFrameControl(dc, &caja, DFC_BUTTON, DFCS_BUTTONPUSH | (pulsado ? DFCS_PUSHED : 0));

  wchar_t texto[64] = {};
  // Captions are read up to 63 characters.
  GetWindowTextW(boton.hwndItem, texto, 64);
  SIZE medida = {};
  std::wstring sinMarca;
  // `DrawTextW` turns `&` into an underline under the next letter and does not draw it, so the
  // width is measured without it.
  for (const wchar_t* c = texto; *c != 0; ++c) {
    if (*c != L'&') sinMarca += *c;
  }
  HGDIOBJ antes = SelectObject(dc, fuente_);
  GetTextExtentPoint32W(dc, sinMarca.c_str(), static_cast<int>(sinMarca.size()), &medida);
  // `Button1` and `BDatosAnteriores` are text only; each other button gets a 16-pixel glyph and 4
  // pixels of gap.
  const bool conGlifo = boton.hwndItem != Button1 && boton.hwndItem != BDatosAnteriores;
  const int anchoGlifo = conGlifo ? 16 + 4 : 0;
  const int desplazamiento = pulsado ? 1 : 0;
  // Glyph and text are centred together. For example, a button 89 wide with 40-pixel text gives
  // (89-20-40)/2 = 14 for the glyph and 34 for the text. A pressed button shifts everything 1
  // pixel right and down.
  const int x = (boton.rcItem.left + boton.rcItem.right - anchoGlifo - medida.cx) / 2 + desplazamiento;
  const int yGlifo = (boton.rcItem.top + boton.rcItem.bottom - 16) / 2 + desplazamiento;
  if (conGlifo) {
    if (boton.hwndItem == BClose) {
      DibujarCruz(dc, x, yGlifo, activo);
    } else {
      DibujarMarca(dc, x, yGlifo, activo);
    }
  }
  RECT zonaTexto = {x + anchoGlifo, boton.rcItem.top + desplazamiento, boton.rcItem.right,
                    boton.rcItem.bottom + desplazamiento};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(activo ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, texto, -1, &zonaTexto, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (foco) {
    RECT marco = boton.rcItem;
    // The focus rectangle is drawn 4 pixels inside the button's edge.
    InflateRect(&marco, -4, -4);
    DrawFocusRect(dc, &marco);
  }
  SelectObject(dc, antes);
}

void VentanaPrincipal::Pulsado(int id) {
  switch (id) {
    case kIdBExportar: logica_->BExportarClick(); break;
    case kIdBImportar: logica_->BImportarClick(); break;
    case kIdButton1: logica_->Button1Click(); break;
    case kIdBDatosAnteriores: logica_->BDatosAnterioresClick(); break;
    // Goes through `WM_CLOSE`, the same path as the close box.
    case kIdBClose: Cerrar(); break;
    default: break;
  }
}

// Checked before `IsDialogMessageW`, which would otherwise take these keys. True means the message
// was used and must not be dispatched.
bool VentanaPrincipal::MensajeDeDialogo(MSG& mensaje) {
  if (mensaje.message == WM_KEYDOWN && mensaje.wParam == VK_F1) {
    logica_->TeclaF1();
    return true;
  }
  // No cancel button: Escape does nothing.
  if (mensaje.message == WM_KEYDOWN && mensaje.wParam == VK_ESCAPE) return true;
  // The buttons' accelerators: Alt and the underlined letter.
  if (mensaje.message == WM_SYSCHAR && (mensaje.wParam == L's' || mensaje.wParam == L'S')) {
    SendMessageW(BClose, BM_CLICK, 0, 0);
    return true;
  }
  if (mensaje.message == WM_SYSCHAR && (mensaje.wParam == L'd' || mensaje.wParam == L'D')) {
    SendMessageW(BDatosAnteriores, BM_CLICK, 0, 0);
    return true;
  }
  // Handles Tab between controls, and Enter by way of `DM_GETDEFID`.
  return IsDialogMessageW(formulario_, &mensaje) != FALSE;
}

int VentanaPrincipal::Ejecutar() {
  logica_->FormShow();
  // `FormShow` may already have closed the form, in which case nothing is shown.
  if (cerrado_) return 0;
  // Only the history window is shown. The form stays hidden, so `Dueno` is null and the window
  // stands on its own.
  if (logica_->SoloDatosAnteriores()) {
    AbrirDatosAnteriores();
    Cerrar();
    return 0;
  }
  Centrar();
  ShowWindow(formulario_, SW_SHOW);
  SetFocus(BClose);
  MSG mensaje;
  // Stops on `WM_QUIT` (0) and also on an error (-1).
  while (GetMessageW(&mensaje, nullptr, 0, 0) > 0) {
    if (MensajeDeDialogo(mensaje)) continue;
    TranslateMessage(&mensaje);
    DispatchMessageW(&mensaje);
  }
  return 0;
}

void VentanaPrincipal::Centrar() {
  // When docked, placement is left to `acople_`.
  if (acople_) {
    acople_->Centrar();
    return;
  }
  RECT ventana;
  GetWindowRect(formulario_, &ventana);
  // Centred on the primary screen.
  const Desplazamiento d = app::Centrado(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                         ventana.right - ventana.left, ventana.bottom - ventana.top);
  SetWindowPos(formulario_, nullptr, d.x, d.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Null while the form is hidden, so boxes and dialogs are never owned by an invisible window.
HWND VentanaPrincipal::Dueno() const { return Visible() ? formulario_ : nullptr; }

// Returns the form's screen rectangle, or the docking host's client area in screen coordinates
// when the form is hidden. It is empty when neither applies.
RECT VentanaPrincipal::Sobre() const {
  RECT sobre = {};
  if (Visible()) {
    GetWindowRect(formulario_, &sobre);
  } else if (acople_ && IsWindow(acople_->Anfitriona())) {
    // Mirvane's window's inside, where the docked dialog would be.
    GetClientRect(acople_->Anfitriona(), &sobre);
    // The RECT's two corners, taken as two points, are converted from host client coordinates to
    // screen coordinates.
    MapWindowPoints(acople_->Anfitriona(), nullptr, reinterpret_cast<POINT*>(&sobre), 2);
  }
  return sobre;
}

// The filter is one description/pattern pair, both the same text, each ended by NUL. `c_str` adds
// the final NUL that ends the list.
std::optional<std::filesystem::path> VentanaPrincipal::ElegirArchivo(const OpcionesArchivo& opciones) {
  std::wstring filtro = Ancho(opciones.filtro);
  filtro += L'\0';
  filtro += Ancho(opciones.filtro);
  filtro += L'\0';
  const std::wstring titulo = Ancho(opciones.titulo);
  const std::wstring extension = Ancho(opciones.extension);
  const std::wstring carpeta = opciones.carpetaInicial.wstring();
  // Room for long paths. Starting with a NUL means no file name is filled in at first.
  std::wstring nombre(32768, L'\0');
  OPENFILENAMEW dialogo = {};
  dialogo.lStructSize = sizeof dialogo;
  dialogo.hwndOwner = Dueno();
  dialogo.lpstrFilter = filtro.c_str();
  dialogo.nFilterIndex = 1;
  dialogo.lpstrFile = nombre.data();
  dialogo.nMaxFile = static_cast<DWORD>(nombre.size());
  dialogo.lpstrInitialDir = carpeta.c_str();
  dialogo.lpstrTitle = titulo.c_str();
  dialogo.lpstrDefExt = extension.c_str();
  // The defaults of Windows otherwise: the chosen file need not exist.
  dialogo.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  // Cancel and failure both return nothing.
  if (!GetOpenFileNameW(&dialogo)) return std::nullopt;
  // The chosen path is cut at its terminating NUL.
  nombre.resize(nombre.find(L'\0'));
  return std::filesystem::path(nombre);
}

void VentanaPrincipal::Caja(const std::string& texto, bool error) {
  MostrarCaja(Dueno(), texto, error);
}

void VentanaPrincipal::MostrarMensaje(const Mensaje& mensaje) {
  // A plain box when there is neither a note nor details to show.
  if (mensaje.nota.empty() && mensaje.detalles.empty()) return Caja(mensaje.texto, false);
  MostrarCajaConDetalles({Dueno(), Sobre(), mensaje.texto, mensaje.nota, mensaje.detalles});
}

void VentanaPrincipal::MostrarError(const std::string& texto) { Caja(texto, true); }

void VentanaPrincipal::CursorDeEspera(bool activo) {
  espera_ = activo;
  SetCursor(LoadCursorW(nullptr, activo ? IDC_WAIT : IDC_ARROW));
}

void VentanaPrincipal::ActivarTransferencias(bool activas) {
  // Disabled owner-drawn buttons are redrawn with `ODS_DISABLED` set, which grays their text and
  // glyph.
  EnableWindow(BExportar, activas);
  EnableWindow(BImportar, activas);
}

// Sent, not posted, so the form has already been closed when this returns.
void VentanaPrincipal::Cerrar() { SendMessageW(formulario_, WM_CLOSE, 0, 0); }

bool VentanaPrincipal::ExisteVentana(std::uint32_t handle) {
  // A zero handle is rejected before it is converted with `VentanaDe`.
  return handle != 0 && IsWindow(VentanaDe(handle)) != FALSE;
}

// Once set, `acople_` changes `Centrar`, `Sobre` and the close path in `WM_DESTROY`.
void VentanaPrincipal::Acoplar(std::uint32_t handle) { acople_.emplace(formulario_, VentanaDe(handle), entorno_.acople); }

void VentanaPrincipal::AyudaContenido() { entorno_.ayuda.Contenido(); }

void VentanaPrincipal::AyudaTema(int contexto) { entorno_.ayuda.Tema(contexto); }

bool VentanaPrincipal::Visible() const { return IsWindowVisible(formulario_) != FALSE; }

void VentanaPrincipal::AbrirDatosAnteriores() {
  // Modal to the dialog and over it when it shows (docked too, as the file
  // dialog); on its own otherwise (its own entry in the Start menu).
  VentanaDatosAnteriores ventana(Dueno());
  ventana.Ejecutar();
}

}  // namespace pontexa::app
