/*
 * Implements the docking of the dialog into a foreign window for the Qt view. When Qt runs on X11
 * and the build has xcb, each question about the window (whether it exists, its inside size, its
 * place on the screen) is a round trip on Qt's own X connection. Otherwise Existe answers true and
 * Tamano and EnLaPantalla answer nothing. EnLaPantalla builds on Tamano and adds the window's
 * origin. Acoplar wraps the foreign window in a QWindow kept in anfitriona_ and hangs the widget's
 * native window under it.
 */
#include "app/qt/ventanas_nativas.h"

#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(PONTEXA_CON_XCB)
#include <xcb/xcb.h>
#endif

namespace pontexa::app {

VentanasDelSistema::VentanasDelSistema() = default;
VentanasDelSistema::~VentanasDelSistema() = default;

#ifdef PONTEXA_CON_XCB
namespace {

// Null when Qt runs on another platform plugin; every caller then falls back to its no-X11 answer.
xcb_connection_t* ConexionX11() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace
#endif

bool VentanasDelSistema::Existe(std::uint32_t handle) {
  // Zero is X's None, never a window, so no request is sent for it.
  if (handle == 0) return false;
#ifdef PONTEXA_CON_XCB
  if (xcb_connection_t* conexion = ConexionX11()) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* respuesta =
        xcb_get_window_attributes_reply(conexion, xcb_get_window_attributes(conexion, handle), &error);
    // A bad window id yields a null reply and an error instead; both come from malloc, so free
    // releases them, and free on null does nothing.
    const bool existe = respuesta != nullptr;
    std::free(respuesta);
    std::free(error);
    return existe;
  }
#endif
  // No asking without X11 (another Qt platform plugin, or built without xcb):
  // take the handle at its word.
  return true;
}

std::optional<QSize> VentanasDelSistema::Tamano([[maybe_unused]] std::uint32_t handle) {
#ifdef PONTEXA_CON_XCB
  if (xcb_connection_t* conexion = ConexionX11()) {
    // An X window's size is its inside: the frame, if any, is the window
    // manager's own window around it.
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* respuesta = xcb_get_geometry_reply(conexion, xcb_get_geometry(conexion, handle), &error);
    std::optional<QSize> tamano;
    if (respuesta != nullptr) tamano = QSize(respuesta->width, respuesta->height);
    std::free(respuesta);
    std::free(error);
    return tamano;
  }
#endif
  return std::nullopt;
}

std::optional<QRect> VentanasDelSistema::EnLaPantalla([[maybe_unused]] std::uint32_t handle) {
  // Without the size no rectangle can be formed, so a failed size query also makes this answer
  // nothing.
  const std::optional<QSize> tamano = Tamano(handle);
#ifdef PONTEXA_CON_XCB
  xcb_connection_t* conexion = ConexionX11();
  if (conexion != nullptr && tamano) {
    // Translating the window's point 0,0 into the first screen's root gives its top-left in screen
    // coordinates: an inside starting at 40,60 with size 300x200 gives QRect(40, 60, 300, 200).
    const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion)).data;
    xcb_generic_error_t* error = nullptr;
    xcb_translate_coordinates_reply_t* respuesta = xcb_translate_coordinates_reply(
        conexion, xcb_translate_coordinates(conexion, handle, pantalla->root, 0, 0), &error);
    std::optional<QRect> lugar;
    if (respuesta != nullptr) lugar = QRect(QPoint(respuesta->dst_x, respuesta->dst_y), *tamano);
    std::free(respuesta);
    std::free(error);
    return lugar;
  }
#endif
  return std::nullopt;
}

void VentanasDelSistema::Acoplar(QWidget& ventana, std::uint32_t handle) {
  // Replacing the wrapper deletes any earlier one; when Qt cannot wrap the id, nothing is docked.
  anfitriona_.reset(QWindow::fromWinId(static_cast<WId>(handle)));
  if (!anfitriona_) return;
  ventana.winId();  // the widget's own native window, to put inside the foreign one
  // windowHandle is null until winId has created the native window, hence the call before it.
  if (QWindow* propia = ventana.windowHandle()) propia->setParent(anfitriona_.get());
}

}  // namespace pontexa::app
