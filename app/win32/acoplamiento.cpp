#include "app/win32/acoplamiento.h"

namespace pontexa::app {

namespace {

// The timer's callback carries no context of ours; a program docks once.
Acoplamiento* acoplamientoActivo = nullptr;

// Often enough to follow a window being dragged.
constexpr UINT kCadaMilisegundos = 50;

}  // namespace

Acoplamiento::Acoplamiento(HWND dialogo, HWND anfitriona, Modo modo)
    : dialogo_(dialogo), anfitriona_(anfitriona), modo_(modo) {
  // No border, no caption: the client area is all there is.
  SetWindowLongPtrW(dialogo_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  if (modo_ == Modo::Hija) {
    SetWindowLongPtrW(dialogo_, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN);
    SetParent(dialogo_, anfitriona_);
  } else {
    SetWindowLongPtrW(dialogo_, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
    // For a top-level window this sets its owner, despite the name.
    SetWindowLongPtrW(dialogo_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(anfitriona_));
    acoplamientoActivo = this;
    // Runs in every message loop of this thread, the file dialog's and the
    // message boxes' too.
    plazo_ = SetTimer(nullptr, 0, kCadaMilisegundos, AlVencerElPlazo);
  }
  SetWindowPos(dialogo_, nullptr, 0, 0, kAnchoDialogo, kAltoDialogo,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

Acoplamiento::~Acoplamiento() {
  if (plazo_ != 0) KillTimer(nullptr, plazo_);
  if (acoplamientoActivo == this) acoplamientoActivo = nullptr;
}

void Acoplamiento::Centrar() {
  RECT cliente = {};
  GetClientRect(anfitriona_, &cliente);
  desplazamiento_ = Centrado(cliente.right, cliente.bottom, kAnchoDialogo, kAltoDialogo);
  Colocar();
}

void Acoplamiento::Colocar() {
  POINT origen = {desplazamiento_.x, desplazamiento_.y};
  if (modo_ == Modo::Sobrepuesta) {
    ClientToScreen(anfitriona_, &origen);
    RECT ahora = {};
    GetWindowRect(dialogo_, &ahora);
    if (ahora.left == origen.x && ahora.top == origen.y) return;
  }
  SetWindowPos(dialogo_, nullptr, origen.x, origen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CALLBACK Acoplamiento::AlVencerElPlazo(HWND, UINT, UINT_PTR id, DWORD) {
  if (acoplamientoActivo != nullptr && acoplamientoActivo->plazo_ == id) acoplamientoActivo->Seguir();
}

void Acoplamiento::Seguir() {
  if (!IsWindow(anfitriona_)) {
    // A child goes with its parent; the dialog closes as by "&Salir", so the
    // status is written for Mirvane.
    KillTimer(nullptr, plazo_);
    plazo_ = 0;
    PostMessageW(dialogo_, WM_CLOSE, 0, 0);
    return;
  }
  const bool anfitrionaALaVista = IsWindowVisible(anfitriona_) && !IsIconic(anfitriona_);
  if (!anfitrionaALaVista) {
    if (IsWindowVisible(dialogo_)) {
      ShowWindow(dialogo_, SW_HIDE);
      ocultaConLaAnfitriona_ = true;
    }
    return;
  }
  Colocar();
  if (ocultaConLaAnfitriona_) {
    ocultaConLaAnfitriona_ = false;
    // In front of the parent, which came back in front of everything.
    SetWindowPos(dialogo_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

}  // namespace pontexa::app
