/*
 * Builds and runs the modal window that lists kept transfers, as the Win32 side of a
 * `DatosAnteriores` logic object that it owns and hands itself to as the view. `Ejecutar` opens
 * the dialog with `this` as its parameter; `Procedimiento` stores that pointer and routes messages
 * to `Procesar`. On `WM_INITDIALOG` the controls are sized from the message font and the work
 * area, then `logica_.Abrir()` fills them back through the `Mostrar…` and `ActivarDeshacer`
 * overrides. List selections and the "Deshacer" click go back to the logic, and `llenando_` keeps
 * the logic's own refills from echoing back as selections.
 */
#include "app/win32/ventana_datos_anteriores.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/aplicacion.h"
#include "app/win32/caja_con_detalles.h"
#include "app/win32/dialogos_win32.h"
#include "platform/wide_text.h"

namespace pontexa::app {

namespace {

// Control ids; `WM_NOTIFY` and `WM_COMMAND` are told apart by these.
constexpr int kIdExplicacion = 100, kIdLista = 101, kIdDetalle = 102, kIdDeshacer = 103;
// The same style is given to `DialogoModal` and to `AdjustWindowRectEx`, so the outer size
// computed in `CrearControles` matches the frame actually drawn.
constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Room for the columns and a screenful of a transfer's text, within a small
// screen.
constexpr int kAncho = 900, kAlto = 580;
// The columns' widths, in pixels, until they fit what they show.
constexpr int kAnchosDeColumna[] = {125, 150, 90, 55, 260, 200};

// UTF-8 text from the logic becomes UTF-16 for every W call here.
std::wstring Ancho(const std::string& texto) { return platform::WideFromUtf8(texto); }

}  // namespace

// The logic is built with a reference to this view before the window exists, so it must not call
// the view until `Abrir` runs from `WM_INITDIALOG`. List view classes are registered here, before
// the dialog creates its list.
VentanaDatosAnteriores::VentanaDatosAnteriores(HWND dueno, EntornoDeCopias entorno)
    : dueno_(dueno), logica_(*this, std::move(entorno)) {
  INITCOMMONCONTROLSEX controles = {sizeof controles, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controles);
  fuente_ = CrearFuenteDeMensajes();
  fija_ = CrearFuenteFija();
}

// Both fonts were made in the constructor and are set on the controls; they are deleted only here,
// once `Ejecutar` has returned.
VentanaDatosAnteriores::~VentanaDatosAnteriores() {
  DeleteObject(fuente_);
  DeleteObject(fija_);
}

void VentanaDatosAnteriores::Ejecutar() {
  // `this` travels as the init parameter and arrives as `l` in `WM_INITDIALOG`.
  DialogoModal(dueno_, Ancho(kTituloDatosAnteriores), kEstilo, Procedimiento, reinterpret_cast<LPARAM>(this));
}

// Messages that come before `WM_INITDIALOG` find no pointer in `DWLP_USER` and get FALSE, which
// leaves them to the default dialog handling.
INT_PTR CALLBACK VentanaDatosAnteriores::Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_INITDIALOG) {
    SetWindowLongPtrW(ventana, DWLP_USER, l);
    // `ventana_` is set before `Procesar` runs, because `CrearControles` and the logic's calls
    // need it.
    reinterpret_cast<VentanaDatosAnteriores*>(l)->ventana_ = ventana;
  }
  auto* propia = reinterpret_cast<VentanaDatosAnteriores*>(GetWindowLongPtrW(ventana, DWLP_USER));
  return propia != nullptr ? propia->Procesar(mensaje, w, l) : FALSE;
}

void VentanaDatosAnteriores::CrearControles() {
  TEXTMETRICW medidas = {};
  HDC dc = GetDC(ventana_);
  const HGDIOBJ antes = SelectObject(dc, fuente_);
  GetTextMetricsW(dc, &medidas);
  SelectObject(dc, antes);
  ReleaseDC(ventana_, dc);
  // Spacing follows the font. For example, with `tmHeight` 16 and `tmAveCharWidth` 7: margin
  // max(8, 10) = 10, button height 16*7/4+2 = 30, button width max(96, 63) = 96.
  const int margen = std::max<int>(8, medidas.tmHeight * 2 / 3);
  const int altoBoton = medidas.tmHeight * 7 / 4 + 2, anchoBoton = std::max<int>(96, 9 * medidas.tmAveCharWidth);

  // As large as it is meant to be, within the work area.
  RECT sobre = {};
  // With no owner, `sobre` stays empty and a one-pixel rectangle at the screen origin is what
  // `AreaDeTrabajo` is given instead.
  if (dueno_ != nullptr) GetWindowRect(dueno_, &sobre);
  const RECT trabajo = AreaDeTrabajo(IsRectEmpty(&sobre) ? RECT{0, 0, 1, 1} : sobre);
  RECT exterior = {0, 0, kAncho, kAlto};
  AdjustWindowRectEx(&exterior, kEstilo, FALSE, WS_EX_DLGMODALFRAME);
  // Each side is the designed outer size, capped at 90% of the work area. A work area 800 wide
  // gives at most 720 pixels.
  const int ancho = std::min<int>(exterior.right - exterior.left, (trabajo.right - trabajo.left) * 9 / 10);
  const int alto = std::min<int>(exterior.bottom - exterior.top, (trabajo.bottom - trabajo.top) * 9 / 10);
  SetWindowPos(ventana_, nullptr, 0, 0, ancho, alto, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT cliente;
  GetClientRect(ventana_, &cliente);
  // Controls span the client width less a margin on each side.
  const int dentro = cliente.right - 2 * margen;

  int y = margen;
  const int altoExplicacion = 3 * medidas.tmHeight;
  explicacion_ = CrearControl(ventana_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kIdExplicacion,
                              {margen, y, margen + dentro, y + altoExplicacion}, fuente_);
  y += altoExplicacion + margen / 2;
  // `abajo` is where the text area ends, one margin above the buttons' row.
  const int abajo = cliente.bottom - margen - altoBoton - margen;
  // The list gets two fifths of the room between the explanation and `abajo`; the detail text gets
  // the rest. For example, with a 580-high client and the numbers above: y = 10+48+5 = 63, abajo =
  // 580-10-30-10 = 530, list height (530-63)*2/5 = 186.
  const int altoLista = (abajo - y) * 2 / 5;
  lista_ = CrearControl(ventana_, WC_LISTVIEWW, L"",
                        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER, kIdLista,
                        {margen, y, margen + dentro, y + altoLista}, fuente_);
  ListView_SetExtendedListViewStyle(lista_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int columna = 0; columna < static_cast<int>(std::size(kColumnasDeCopias)); ++columna) {
    std::wstring titulo = Ancho(kColumnasDeCopias[columna]);
    LVCOLUMNW datos = {};
    datos.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // Only the fourth column is right-aligned.
    datos.fmt = columna == 3 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    datos.cx = kAnchosDeColumna[columna];
    datos.pszText = titulo.data();
    SendMessageW(lista_, LVM_INSERTCOLUMNW, columna, reinterpret_cast<LPARAM>(&datos));
  }
  y += altoLista + margen / 2;
  detalle_ = CrearControl(ventana_, L"EDIT", L"",
                          WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                              WS_TABSTOP,
                          kIdDetalle, {margen, y, margen + dentro, abajo}, fija_, WS_EX_CLIENTEDGE);
  // A limit of 0 raises the edit control's text limit to its maximum, so long transfer texts are
  // not cut off at the default limit.
  SendMessageW(detalle_, EM_SETLIMITTEXT, 0, 0);
  const int yBotones = cliente.bottom - margen - altoBoton;
  const int derecha = margen + dentro;
  // "Deshacer" sits one margin to the left of "Cerrar", and both are right-aligned to the content
  // edge.
  deshacer_ = CrearControl(ventana_, L"BUTTON", L"&Deshacer", BS_PUSHBUTTON | WS_TABSTOP, kIdDeshacer,
                           {derecha - 2 * anchoBoton - margen, yBotones, derecha - anchoBoton - margen,
                            yBotones + altoBoton},
                           fuente_);
  // IDCANCEL: Escape and the close box close it too.
  CrearControl(ventana_, L"BUTTON", L"&Cerrar", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
               {derecha - anchoBoton, yBotones, derecha, yBotones + altoBoton}, fuente_);
}

INT_PTR VentanaDatosAnteriores::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_INITDIALOG: {
      CrearControles();
      RECT sobre = {};
      if (dueno_ != nullptr) {
        GetWindowRect(dueno_, &sobre);
      } else {
        sobre = AreaDeTrabajo(RECT{0, 0, 1, 1});
      }
      ColocarSobre(ventana_, sobre);
      logica_.Abrir();
      SetFocus(lista_);
      // FALSE because focus has already been put on the list; TRUE would let the dialog move it to
      // its first control.
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* aviso = reinterpret_cast<const NMHDR*>(l);
      // `llenando_` ignores the changes that `MostrarLista` causes itself.
      if (aviso->idFrom == kIdLista && aviso->code == LVN_ITEMCHANGED && !llenando_) {
        const auto* cambio = reinterpret_cast<const NMLISTVIEW*>(l);
        // Only a row turning from unselected to selected counts. The deselect half of a change,
        // and changes to other state bits, are dropped, so each new selection reaches the logic
        // once.
        if ((cambio->uNewState & LVIS_SELECTED) != 0 && (cambio->uOldState & LVIS_SELECTED) == 0 && cambio->iItem >= 0) {
          logica_.Seleccionar(static_cast<std::size_t>(cambio->iItem));
        }
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(w) == kIdDeshacer && HIWORD(w) == BN_CLICKED) {
        logica_.DeshacerClick();
        return TRUE;
      }
      // `IDCANCEL` also arrives from Escape and the close box.
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(ventana_, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_SETCURSOR:
      if (espera_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // A dialog procedure returns its real result through `DWLP_MSGRESULT`. TRUE there tells
        // the system the cursor was set, so it is not put back to the arrow.
        SetWindowLongPtrW(ventana_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Rebuilds the whole list from `filas`. Row i holds `filas[i]`, so the indices `Seleccionar`
// receives are indices into this vector.
void VentanaDatosAnteriores::MostrarLista(const std::string& explicacion, const std::vector<FilaDeCopia>& filas,
                                          std::optional<std::size_t> seleccionada) {
  SetWindowTextW(explicacion_, Ancho(explicacion).c_str());
  // Filled without telling the logic, which chose the selection itself.
  llenando_ = true;
  ListView_DeleteAllItems(lista_);
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const FilaDeCopia& fila = filas[i];
    const std::string* columnas[] = {&fila.fecha, &fila.transferencia, &fila.resultado,
                                     &fila.avisos, &fila.archivo,       &fila.carpeta};
    for (int columna = 0; columna < static_cast<int>(std::size(columnas)); ++columna) {
      std::wstring texto = Ancho(*columnas[columna]);
      LVITEMW elemento = {};
      elemento.mask = LVIF_TEXT;
      elemento.iItem = static_cast<int>(i);
      elemento.iSubItem = columna;
      elemento.pszText = texto.data();
      // Column 0 inserts the row; `LVM_SETITEMTEXTW` takes the row index as its wParam and fills
      // the other columns.
      SendMessageW(lista_, columna == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, columna == 0 ? 0 : i,
                   reinterpret_cast<LPARAM>(&elemento));
    }
  }
  // The short columns as wide as their heading and their widest entry.
  for (int columna = 0; columna < 4; ++columna) {
    int ancho = static_cast<int>(SendMessageW(lista_, LVM_GETSTRINGWIDTHW, 0,
                                              reinterpret_cast<LPARAM>(Ancho(kColumnasDeCopias[columna]).c_str())));
    for (const FilaDeCopia& fila : filas) {
      const std::string* texto[] = {&fila.fecha, &fila.transferencia, &fila.resultado, &fila.avisos};
      ancho = std::max<int>(ancho, static_cast<int>(SendMessageW(lista_, LVM_GETSTRINGWIDTHW, 0,
                                                                 reinterpret_cast<LPARAM>(Ancho(*texto[columna]).c_str()))));
    }
    ListView_SetColumnWidth(lista_, columna, ancho + 20);
  }
  // An absent selection, or one past the end, such as 3 of 3 rows, leaves nothing selected.
  if (seleccionada && *seleccionada < filas.size()) {
    const int fila = static_cast<int>(*seleccionada);
    ListView_SetItemState(lista_, fila, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(lista_, fila, FALSE);
  }
  llenando_ = false;
}

void VentanaDatosAnteriores::MostrarDetalle(const std::string& texto) {
  // The edit control breaks lines only on CR LF, so bare LFs are converted first.
  SetWindowTextW(detalle_, ConFinesDeLineaDeWindows(Ancho(texto)).c_str());
}

void VentanaDatosAnteriores::ActivarDeshacer(bool activo) { EnableWindow(deshacer_, activo ? TRUE : FALSE); }

bool VentanaDatosAnteriores::Preguntar(const std::string& texto, const std::string& accion) {
  return app::Preguntar(ventana_, texto, accion);
}

void VentanaDatosAnteriores::MostrarMensaje(const std::string& texto) {
  MostrarCaja(ventana_, texto, false);
}

void VentanaDatosAnteriores::MostrarError(const std::string& texto) {
  MostrarCaja(ventana_, texto, true);
}

void VentanaDatosAnteriores::CursorDeEspera(bool activo) {
  // The flag keeps the wait cursor through later `WM_SETCURSOR` messages; `SetCursor` changes it
  // at once, without waiting for the mouse to move.
  espera_ = activo;
  SetCursor(LoadCursorW(nullptr, activo ? IDC_WAIT : IDC_ARROW));
}

}  // namespace pontexa::app
