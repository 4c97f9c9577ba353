// The Win32 dialog as Mirvane starts it: this test is the parent program. It
// makes a top-level window, starts the test build of Pontexa.exe with that
// window's handle in hexadecimal, and looks at the dialog from outside, as
// Mirvane and a person see it: window classes, owners, places and window
// texts, and the picture on the screen. Runs under Wine on a real X server
// (Xvfb).
//
// Under Wine the docked dialog is a pop-up owned by the parent and laid over
// its client area (Wine paints no child window of another process's window);
// PONTEXA_PRUEBA_ACOPLE=hija docks it as the real child that Windows gets,
// for what can be checked of a child here: its place, captions and status.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pantalla.h"
#include "programa_en_prueba.h"
#include "ventanas.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using pontexa::prueba::Cerca;
using pontexa::prueba::Clase;
using pontexa::prueba::Color;
using pontexa::prueba::Descendientes;
using pontexa::prueba::Imagen;
using pontexa::prueba::Texto;
using pontexa::prueba::VentanaDelProceso;
using namespace pontexa::prueba;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

constexpr int kAncho = 632, kAlto = 266;

// What a person sees of the form, in a picture of exactly its area: the
// panels' gradients, the red caption, the titles in black, the buttons'
// glyphs. Empty when everything is there; else what is missing.
std::string LoQueFaltaDelFormulario(const Imagen& imagen) {
  struct Rasgo {
    const char* que;
    RECT zona;  // in the form's client area
    std::function<bool(Color)> cumple;
    int minimo;
  };
  auto cerca = [](Color esperado, int tolerancia) {
    return [=](Color c) { return Cerca(c, esperado, tolerancia); };
  };
  auto negro = [](Color c) { return c.r + c.g + c.b < 200; };
  const Rasgo rasgos[] = {
      {"la parte alta del degradado de Draw3D2", {2, 0, 312, 4}, cerca({249, 211, 125}, 10), 1100},
      {"la parte alta del degradado de Draw3D3", {318, 0, 630, 4}, cerca({249, 211, 125}, 10), 1100},
      // Draw3D3 reaches one row lower than Draw3D2, over Draw3D1's first row.
      {"la parte alta del degradado de Draw3D1", {2, 169, 630, 173}, cerca({194, 205, 254}, 10), 2200},
      {"Label1 en rojo", {8, 240, 221, 253}, [](Color c) { return c.r > 200 && c.g < 80 && c.b < 80; }, 40},
      {"Label3 en negro", {24, 23, 289, 80}, negro, 150},
      {"Label4 en negro", {324, 24, 629, 81}, negro, 150},
      {"la marca verde de BExportar", {96, 119, 185, 144}, cerca({0, 128, 0}, 40), 8},
      {"la marca verde de BImportar", {412, 120, 501, 145}, cerca({0, 128, 0}, 40), 8},
      {"la cruz de BClose", {256, 200, 345, 225}, cerca({128, 0, 0}, 40), 8},
  };
  std::string falta;
  for (const Rasgo& rasgo : rasgos) {
    const int hay = imagen.Contar(rasgo.zona, rasgo.cumple);
    if (hay < rasgo.minimo) {
      falta += std::string(rasgo.que) + " (" + std::to_string(hay) + " de " + std::to_string(rasgo.minimo) + " puntos); ";
    }
  }
  return falta;
}

class Acoplado : public ProgramaEnPrueba {
 protected:
  // Docked as one way or the other, frameless.
  ::testing::AssertionResult EstaAcoplado(HWND form) {
    const LONG estilo = GetWindowLongW(form, GWL_STYLE);
    if (estilo & (WS_CAPTION | WS_THICKFRAME)) return ::testing::AssertionFailure() << "has a frame";
    if (estilo & WS_CHILD) {
      if (GetAncestor(form, GA_PARENT) != padre_) return ::testing::AssertionFailure() << "child of another window";
    } else if (GetWindow(form, GW_OWNER) != padre_) {
      return ::testing::AssertionFailure() << "neither a child nor owned by the parent";
    }
    return ::testing::AssertionSuccess();
  }
  // The form's top left corner, counted in the parent's client area.
  POINT EnElCliente(HWND form) {
    RECT r;
    GetWindowRect(form, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(padre_, &p);
    return p;
  }
  // Where, on the screen, the form lies when it is at `x, y` of the parent's client area.
  RECT ZonaEnPantalla(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(padre_, &p);
    return {p.x, p.y, p.x + kAncho, p.y + kAlto};
  }
  // Waits until the screen shows the form at `x, y` of the parent's client
  // area; on failure, says what is missing and leaves the picture of the
  // parent beside the test program.
  ::testing::AssertionResult SeVeEn(int x, int y, const char* foto) {
    std::string falta;
    EsperarA([&] { return (falta = LoQueFaltaDelFormulario(Imagen::DeLaPantalla(ZonaEnPantalla(x, y)))).empty(); }, 30);
    // The parent and the form, which may reach beyond it.
    RECT ventana, form = ZonaEnPantalla(x, y);
    GetWindowRect(padre_, &ventana);
    UnionRect(&ventana, &ventana, &form);
    RECT pantalla = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&ventana, &ventana, &pantalla);
    Imagen::DeLaPantalla(ventana).GuardarPng(fs::path(RutaWindows(PONTEXA_BINARY_DIR)) / "tests" / "app" / "win32" / foto);
    if (!falta.empty()) return ::testing::AssertionFailure() << "no se ve en la pantalla: " << falta << "(" << foto << ")";
    return ::testing::AssertionSuccess();
  }
  // The parent's white shows left of the form, within the parent's client
  // area (when there is room for it).
  ::testing::AssertionResult ElPadreSeVeAlrededor(int x, int y) {
    if (x < 10) return ::testing::AssertionSuccess();
    const RECT zona = ZonaEnPantalla(x, y);
    RECT cliente;
    GetClientRect(padre_, &cliente);
    const int fondo = std::min<int>(zona.bottom, ZonaEnPantalla(0, cliente.bottom).top);
    const Imagen franja = Imagen::DeLaPantalla({zona.left - 8, zona.top + 2, zona.left - 2, fondo - 2});
    const int blancos = franja.Contar({0, 0, franja.Ancho(), franja.Alto()}, [](Color c) { return Cerca(c, {255, 255, 255}, 0); });
    if (blancos != franja.Ancho() * franja.Alto()) return ::testing::AssertionFailure() << blancos << " white points";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Acoplado, ExportRunsDockedWritesTheSixTablesAndLeavesStatusOne) {
  CrearPadre(0, 0, 900, 600);
  std::error_code error;
  fs::create_directories(kQorda, error);
  for (const wchar_t* tabla : kTablas) fs::remove(kQorda / tabla, error);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ARCHIVO", RutaWindows(PONTEXA_SOURCE_DIR "/ejemplos/saga/instituto.xml").c_str());
  Arrancar("exportar", Hexadecimal(padre_));

  // The real message box "Proceso finalizado" holds the run while the form
  // is docked, not yet visible.
  HWND caja = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (caja = VentanaDelProceso(proceso_.dwProcessId, L"#32770", L"Pontexa")) != nullptr; }));
  HWND form = Formulario();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(EstaAcoplado(form));
  EXPECT_FALSE(IsWindowVisible(form));
  RECT cliente;
  GetClientRect(form, &cliente);
  EXPECT_EQ(cliente.right, kAncho);
  EXPECT_EQ(cliente.bottom, kAlto);
  EXPECT_NE(PorTexto(caja, L"Proceso finalizado"), nullptr);

  PostMessageW(caja, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(EsperarFin());
  for (const wchar_t* tabla : kTablas) {
    EXPECT_GT(fs::file_size(kQorda / tabla, error), 0u) << fs::path(tabla).string();
  }
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

// The final message of either direction, docked under Mirvane: the same
// kind of box, "Proceso finalizado" with its one answer, and below it,
// always in view, the note that a copy was kept and where "Datos
// anteriores" is once the dialog has closed; its details folded behind
// "Mostrar detalles", in a text that scrolls, with the warnings under one
// count and Spanish headings. The box and its details lie over Mirvane's
// window and inside the screen (1024 x 768 here). Leaves pictures beside the
// test program (final-*.png).
struct Direccion {
  const char* nombre;
  bool importar;
  const wchar_t* detalles;  // how they start
};

class FinalConDetalles : public Acoplado, public ::testing::WithParamInterface<Direccion> {};

TEST_P(FinalConDetalles, FinalMessageIsOneKindOfBoxOverMirvaneWithItsNoteInView) {
  const Direccion& direccion = GetParam();
  CrearPadre(60, 40, 700, 420);
  TempFolder carpeta;
  const fs::path saga = carpeta.Path() / L"instituto.xml";
  fs::copy_file(fs::path(RutaWindows(PONTEXA_SOURCE_DIR "/ejemplos/saga/instituto.xml")), saga);
  CentroEnQorda(saga);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ARCHIVO", saga.wstring().c_str());
  Arrancar(direccion.importar ? "importar" : "exportar", Hexadecimal(padre_));

  HWND caja = EsperarCaja(L"Pontexa", L"Proceso finalizado");
  ASSERT_NE(caja, nullptr);
  ASSERT_TRUE(EsperarA([&] { return PorTexto(caja, L"Mostrar detalles") != nullptr; }, 30));
  EXPECT_NE(PorTexto(caja, L"Aceptar"), nullptr);
  // The same controls whichever direction: the text, the note, the folded
  // details, their button and the one answer.
  std::vector<std::wstring> clases;
  for (HWND w : Descendientes(caja)) clases.push_back(Clase(w));
  EXPECT_EQ(clases, (std::vector<std::wstring>{L"Static", L"Static", L"Edit", L"Button", L"Button"}));
  HWND nota = QueEmpiezaPor(Descendientes(caja), L"Se ha guardado una copia de lo que hab\u00eda antes.");
  ASSERT_NE(nota, nullptr);
  EXPECT_TRUE(IsWindowVisible(nota));
  std::wstring dicha = TextoPedido(nota);
  for (wchar_t& c : dicha) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  EXPECT_NE(dicha.find(L"\u00abPontexa - Datos anteriores\u00bb, en el men\u00fa Inicio"), std::wstring::npos) << U8(dicha);
  HWND detalles = QueEmpiezaPor(Descendientes(caja), direccion.detalles);
  ASSERT_NE(detalles, nullptr);
  EXPECT_FALSE(IsWindowVisible(detalles));
  // Over Mirvane's window, whole on the screen.
  RECT lugar;
  GetWindowRect(caja, &lugar);
  const RECT cliente = ClienteDelPadre();
  const POINT centro = {(lugar.left + lugar.right) / 2, (lugar.top + lugar.bottom) / 2};
  EXPECT_TRUE(PtInRect(&cliente, centro)) << centro.x << "," << centro.y;
  const RECT pantalla = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(Dentro(lugar, pantalla));
  RECT conElPadre;
  GetWindowRect(padre_, &conElPadre);
  UnionRect(&conElPadre, &conElPadre, &lugar);
  FotografiarZona(conElPadre, std::string("final-") + direccion.nombre + ".png");

  PostMessageW(PorTexto(caja, L"Mostrar detalles"), BM_CLICK, 0, 0);
  ASSERT_TRUE(EsperarA([&] { return IsWindowVisible(detalles) != FALSE; }, 30));
  EXPECT_TRUE(EsperarA([&] { return PorTexto(caja, L"Ocultar detalles") != nullptr; }, 30));
  const std::wstring texto = TextoPedido(detalles);
  if (!direccion.importar) {
    for (const wchar_t* parte : {L"Tablas escritas:", L"  ASIGNOMT: ",
                                 L"Avisos (24):\r\n  C\u00f3digos cambiados para que no se repitan (16):",
                                 L"\u2026 y 6 m\u00e1s", L"con \u00abPontexa - Datos anteriores\u00bb"}) {
      EXPECT_NE(texto.find(parte), std::wstring::npos) << fs::path(parte).string();
    }
    EXPECT_EQ(texto.find(L"horas_no_numericas"), std::wstring::npos);
  }
  // Open, still whole on the screen and over Mirvane's window.
  EXPECT_TRUE(EsperarA([&] {
    GetWindowRect(caja, &lugar);
    return Dentro(lugar, pantalla);
  }, 30)) << lugar.left << "," << lugar.top << " - " << lugar.right << "," << lugar.bottom;
  RECT comun;
  EXPECT_TRUE(IntersectRect(&comun, &lugar, &cliente));
  // What a person sees: the details' text drawn on the screen (dark letters
  // on a light ground in their area), then a picture of the box and them.
  EXPECT_TRUE(EsperarA([&] {
    RECT area;
    GetWindowRect(detalles, &area);
    const Imagen imagen = Imagen::DeLaPantalla(area);
    const RECT toda = {0, 0, imagen.Ancho(), imagen.Alto()};
    const int letras = imagen.Contar(toda, [](Color c) { return c.r + c.g + c.b < 200; });
    const int fondo = imagen.Contar(toda, [](Color c) { return c.r + c.g + c.b > 600; });
    return letras > 500 && fondo > imagen.Ancho() * imagen.Alto() / 2;
  }, 30));
  Fotografiar(caja, std::string("final-") + direccion.nombre + "-detalles.png");

  PostMessageW(caja, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Direcciones, FinalConDetalles,
                         ::testing::Values(Direccion{"Exportar", false, L"Exportaci\u00f3n de '"},
                                           Direccion{"Importar", true, L"Importaci\u00f3n de la carpeta"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// How the user leaves the waiting dialog: a click on "&Salir", its Alt+S, or
// Enter on it (it has the focus when the dialog shows).
struct Salida {
  const char* nombre;
  UINT mensaje;
  WPARAM w;
  LPARAM l;
};

class Esperando : public Acoplado, public ::testing::WithParamInterface<Salida> {};

TEST_P(Esperando, UnknownWordShowsTheFormDockedAndSalirWritesZero) {
  CrearPadre(0, 0, 900, 600);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_SIN_MENSAJES", L"1");
  Arrancar("ver", Hexadecimal(padre_));
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  EXPECT_TRUE(EstaAcoplado(form));
  RECT cliente;
  GetClientRect(form, &cliente);
  EXPECT_EQ(cliente.right, kAncho);
  EXPECT_EQ(cliente.bottom, kAlto);

  // Every component is a child window with its caption as window text.
  std::vector<std::wstring> textos;
  for (HWND w : Descendientes(form)) textos.push_back(Texto(w));
  for (const wchar_t* caption : {L"&Salir", L"F1 AYUDA", L"Aceptar", L"Pontexa para RX40 V-1.0",
                                 L"Transformar datos desde SAGA hacia Mirvane ",
                                 L"Transformar datos desde Mirvane hacia SAGA"}) {
    EXPECT_NE(std::find(textos.begin(), textos.end(), caption), textos.end()) << fs::path(caption).string();
  }
  EXPECT_EQ(std::count(textos.begin(), textos.end(), L"Aceptar"), 2);

  HWND salir = PorTexto(form, L"&Salir");
  ASSERT_NE(salir, nullptr);
  PostMessageW(salir, GetParam().mensaje, GetParam().w, GetParam().l);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Formas, Esperando,
                         ::testing::Values(Salida{"Click", BM_CLICK, 0, 0},
                                           Salida{"AltS", WM_SYSCHAR, L's', LPARAM(1) << 29},
                                           Salida{"Enter", WM_KEYDOWN, VK_RETURN, 1}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// When the docked dialog becomes visible inside the parent (a word that runs
// nothing, or after a failed direction) it lies centred in the parent's
// client area, never above or left of it, whatever the screen's size; as a
// pop-up (Wine) a picture of the screen shows the form there, whole even
// where the parent is smaller. The real child (Windows) is checked for its
// place only: Wine does not paint it.
struct Colocacion {
  const char* nombre;
  const wchar_t* acople;  // PONTEXA_PRUEBA_ACOPLE
  bool trasUnFallo;       // shown after a failed export, else by the word "ver"
  int anchoCliente, altoCliente;
  int x, y;               // expected, in the parent's client area
};

class Colocado : public Acoplado, public ::testing::WithParamInterface<Colocacion> {};

TEST_P(Colocado, DockedDialogShowsCentredInTheParentsClientArea) {
  const Colocacion& caso = GetParam();
  CrearPadre(20, 10, caso.anchoCliente, caso.altoCliente);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ACOPLE", caso.acople);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_SIN_MENSAJES", L"1");
  TempFolder carpeta;
  const fs::path roto = carpeta / "roto.xml";
  WriteBytes(roto, "<document><subjects>");
  if (caso.trasUnFallo) SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ARCHIVO", roto.wstring().c_str());
  Arrancar(caso.trasUnFallo ? "exportar" : "ver", Hexadecimal(padre_));

  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  EXPECT_TRUE(EstaAcoplado(form));
  const POINT lugar = EnElCliente(form);
  EXPECT_EQ(lugar.x, caso.x);
  EXPECT_EQ(lugar.y, caso.y);
  if (std::wstring(caso.acople) == L"sobrepuesta") {
    EXPECT_TRUE(SeVeEn(caso.x, caso.y, (std::string("acoplado-") + caso.nombre + ".png").c_str()));
    EXPECT_TRUE(ElPadreSeVeAlrededor(caso.x, caso.y));
  }

  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tamanos, Colocado,
    ::testing::Values(Colocacion{"Ver", L"sobrepuesta", false, 900, 600, 134, 167},
                      Colocacion{"TrasUnFallo", L"sobrepuesta", true, 900, 600, 134, 167},
                      Colocacion{"Justa", L"sobrepuesta", false, 632, 266, 0, 0},
                      Colocacion{"MasEstrecha", L"sobrepuesta", false, 500, 700, 0, 217},
                      Colocacion{"MasBaja", L"sobrepuesta", true, 800, 200, 84, 0},
                      Colocacion{"HijaVer", L"hija", false, 900, 600, 134, 167},
                      Colocacion{"HijaTrasUnFallo", L"hija", true, 800, 200, 84, 0},
                      Colocacion{"HijaMasEstrecha", L"hija", false, 500, 700, 0, 217}),
    [](const auto& info) { return std::string(info.param.nombre); });

// As a pop-up the dialog does what a child does by itself: it moves with the
// parent (and stays drawn, also after a resize), stays in front of it, and
// hides and shows with it.
TEST_F(Acoplado, PopUpFollowsTheParent) {
  CrearPadre(20, 10, 900, 600);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ACOPLE", L"sobrepuesta");
  Arrancar("ver", Hexadecimal(padre_));
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  ASSERT_TRUE(SeVeEn(134, 167, "acoplado-antes-de-mover.png"));

  // Moved and made smaller: the dialog keeps its place in the client area
  // (centred once, when it showed) and is drawn there.
  RECT marco = {0, 0, 700, 400};
  AdjustWindowRectEx(&marco, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(padre_, nullptr, 150, 120, marco.right - marco.left, marco.bottom - marco.top, SWP_NOZORDER);
  EXPECT_TRUE(EsperarA([&] {
    const POINT p = EnElCliente(form);
    return p.x == 134 && p.y == 167;
  }, 30));
  EXPECT_TRUE(SeVeEn(134, 167, "acoplado-movido.png"));

  // The parent brought to the front (the user clicks Mirvane's window): the
  // dialog stays in front of it.
  SetWindowPos(padre_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(padre_);
  EXPECT_TRUE(SeVeEn(134, 167, "acoplado-padre-delante.png"));

  ShowWindow(padre_, SW_HIDE);
  EXPECT_TRUE(EsperarA([&] { return !IsWindowVisible(form); }, 30));
  ShowWindow(padre_, SW_SHOW);
  EXPECT_TRUE(EsperarA([&] { return IsWindowVisible(form) != FALSE; }, 30));
  EXPECT_TRUE(SeVeEn(134, 167, "acoplado-mostrado-de-nuevo.png"));

  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
}

// Mirvane's window going away ends the docked dialog, child or pop-up, and
// the status is written as by a close: Mirvane reads it when the program ends.
class ConLaAnfitriona : public Acoplado, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(ConLaAnfitriona, DockedDialogEndsWhenTheParentGoesAndLeavesStatusZero) {
  CrearPadre(20, 10, 900, 600);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ACOPLE", GetParam());
  Arrancar("ver", Hexadecimal(padre_));
  ASSERT_TRUE(EsperarA([&] { return FormularioVisible() != nullptr; }));
  DestroyWindow(padre_);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(CodigoDeSalida(), 0u);
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Acoples, ConLaAnfitriona, ::testing::Values(L"hija", L"sobrepuesta"),
                         [](const auto& info) { return std::string(std::wstring(info.param) == L"hija" ? "Hija" : "Sobrepuesta"); });

TEST_F(Acoplado, HandleNamingNoWindowRunsUndockedWithItsFrame) {
  CrearPadre(0, 0, 900, 600);
  HWND ida = CreateWindowExW(0, L"PruebaMirvane", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  const std::string handle = Hexadecimal(ida);
  DestroyWindow(ida);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_SIN_MENSAJES", L"1");
  Arrancar("ver", handle);

  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  EXPECT_EQ(GetParent(form), nullptr);
  EXPECT_EQ(GetWindow(form, GW_OWNER), nullptr);
  const LONG estilo = GetWindowLongW(form, GWL_STYLE);
  EXPECT_TRUE(estilo & WS_CAPTION);
  EXPECT_TRUE(estilo & WS_SYSMENU);
  EXPECT_FALSE(estilo & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(Texto(form), L"Exportar e importar datos entre Mirvane y SAGA");
  RECT cliente;
  GetClientRect(form, &cliente);
  EXPECT_EQ(cliente.right, kAncho);
  EXPECT_EQ(cliente.bottom, kAlto);

  // Still the automated mode: closing it writes the status.
  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

// Under Wine the help's pages go to the desktop's browser (winebrowser, here
// told to use a stand-in that notes the address it gets): F1 anywhere and
// the button "F1 AYUDA" both open the start page beside the program.
TEST_F(Acoplado, HelpOpensItsPageInTheDesktopsBrowser) {
  const std::wstring navegador = RutaWindows(PONTEXA_NAVEGADOR);
  const fs::path llamada = navegador + L".llamada";
  HKEY clave = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &clave, nullptr),
            ERROR_SUCCESS);
  const std::wstring programa = fs::path(pontexa::platform::PathFromUtf8(PONTEXA_NAVEGADOR)).wstring();
  RegSetValueExW(clave, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(programa.c_str()),
                 static_cast<DWORD>((programa.size() + 1) * sizeof(wchar_t)));
  struct Restaurar {
    HKEY clave;
    ~Restaurar() {
      RegDeleteValueW(clave, L"Browsers");
      RegCloseKey(clave);
    }
  } restaurar{clave};

  CrearPadre(0, 0, 900, 600);
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_SIN_MENSAJES", L"1");
  Arrancar("ver", Hexadecimal(padre_));
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  const std::string pagina = "file://" + fs::path(PONTEXA_PROGRAMA).parent_path().generic_string() + "/ayuda/index.htm\n";

  struct Peticion {
    const char* que;
    HWND destino;
    UINT mensaje;
    WPARAM w;
  };
  for (const Peticion& peticion : {Peticion{"F1", PorTexto(form, L"&Salir"), WM_KEYDOWN, VK_F1},
                                   Peticion{"F1 AYUDA", PorTexto(form, L"F1 AYUDA"), BM_CLICK, 0}}) {
    SCOPED_TRACE(peticion.que);
    std::error_code error;
    fs::remove(llamada, error);
    PostMessageW(peticion.destino, peticion.mensaje, peticion.w, 0);
    ASSERT_TRUE(EsperarA([&] { return fs::exists(llamada); }, 30));
    EXPECT_EQ(ReadBytes(llamada), pagina);
  }
  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
}

// --- Boxes that name a path -------------------------------------------------

// The static text of a box that says most (the box's message, not its
// button or icon).
HWND TextoDeLaCaja(HWND caja) {
  HWND mayor = nullptr;
  std::size_t largo = 0;
  for (HWND w : Descendientes(caja)) {
    if (Clase(w) != L"Static") continue;
    const std::size_t este = TextoPedido(w).size();
    if (este > largo) {
      largo = este;
      mayor = w;
    }
  }
  return mayor;
}

// What a person reads in the box: `entero` whole on one of its lines, and
// every line as the program broke it, none broken again by the box (the
// lines the static control draws at its width are the text's own).
::testing::AssertionResult SeLeeEntero(HWND texto, const std::wstring& entero) {
  const std::wstring dicho = TextoPedido(texto);
  std::vector<std::wstring> lineas;
  for (std::size_t desde = 0;;) {
    const std::size_t fin = dicho.find(L'\n', desde);
    std::wstring linea = dicho.substr(desde, fin == std::wstring::npos ? fin : fin - desde);
    if (!linea.empty() && linea.back() == L'\r') linea.pop_back();
    lineas.push_back(linea);
    if (fin == std::wstring::npos) break;
    desde = fin + 1;
  }
  if (std::none_of(lineas.begin(), lineas.end(), [&](const std::wstring& l) { return l.find(entero) != std::wstring::npos; })) {
    return ::testing::AssertionFailure() << "no line holds " << U8(entero) << " whole:\n"
                                         << U8(dicho);
  }
  // The box sized its text to the lines it draws, in the system's message
  // font (a font of another process cannot be measured from here).
  NONCLIENTMETRICSW metricas = {};
  metricas.cbSize = sizeof metricas;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metricas, &metricas, 0);
  HFONT fuente = CreateFontIndirectW(&metricas.lfMessageFont);
  HDC dc = GetDC(nullptr);
  const HGDIOBJ antes = SelectObject(dc, fuente);
  TEXTMETRICW medidas = {};
  GetTextMetricsW(dc, &medidas);
  SelectObject(dc, antes);
  ReleaseDC(nullptr, dc);
  DeleteObject(fuente);
  RECT cliente;
  GetClientRect(texto, &cliente);
  const long enPantalla = (cliente.bottom + medidas.tmHeight / 2) / std::max<long>(1, medidas.tmHeight);
  if (enPantalla != static_cast<long>(lineas.size())) {
    return ::testing::AssertionFailure() << lineas.size() << " lines drawn as " << enPantalla << " at "
                                         << cliente.right << " pixels:\n" << U8(dicho);
  }
  return ::testing::AssertionSuccess();
}

// Wine's winebrowser told to use a program that is not there: the desktop
// has no browser for it.
struct NavegadorDeWine {
  explicit NavegadorDeWine(const std::wstring& programa) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &clave,
                    nullptr);
    RegSetValueExW(clave, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(programa.c_str()),
                   static_cast<DWORD>((programa.size() + 1) * sizeof(wchar_t)));
  }
  ~NavegadorDeWine() {
    RegDeleteValueW(clave, L"Browsers");
    RegCloseKey(clave);
  }
  HKEY clave = nullptr;
};

// Under Wine, where the desktop has no browser, F1 used to show nothing and
// say nothing (the shell hands the page to winebrowser, which finds no
// program, and reports success all the same). Now a box says where the help
// is, the Windows path and the Linux one, each whole on its line.
TEST_F(Acoplado, HelpWithoutABrowserSaysWhereItIsWhole) {
  const NavegadorDeWine ninguno(L"/no/existe/navegador");
  CrearPadre(0, 0, 900, 600);
  Arrancar("ver", Hexadecimal(padre_));
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));

  PostMessageW(PorTexto(form, L"&Salir"), WM_KEYDOWN, VK_F1, 0);
  HWND caja = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (caja = VentanaDelProceso(proceso_.dwProcessId, L"#32770", L"Pontexa")) != nullptr; }, 30));
  HWND texto = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (texto = TextoDeLaCaja(caja)) != nullptr && IsWindowVisible(texto); }, 30));
  const fs::path pagina = fs::path(Programa()).parent_path() / L"ayuda" / L"index.htm";
  const std::string enLinux = fs::path(PONTEXA_PROGRAMA).parent_path().generic_string() + "/ayuda/index.htm";
  EXPECT_TRUE(TextoPedido(texto).rfind(L"No hay ning\u00fan programa que muestre la ayuda: instale un navegador.", 0) == 0)
      << U8(TextoPedido(texto));
  EXPECT_TRUE(SeLeeEntero(texto, L"'" + pagina.wstring() + L"'"));
  EXPECT_TRUE(SeLeeEntero(texto, L"'" + fs::path(pontexa::platform::PathFromUtf8(enLinux)).wstring() + L"'"));
  Fotografiar(caja, "ayuda-sin-navegador.png");

  PostMessageW(caja, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(EsperarA([&] { return !IsWindow(caja); }, 30));
  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
}

// A SAGA file cut short while it was copied, in a folder whose name has
// blanks: the error box calls it what it is for a school, gives line and
// column, ends with "No se ha cambiado nada.", and shows the path whole on
// one line (a message box broke it as "'C:" / "\QORDA'").
TEST_F(Acoplado, ACutFileIsToldInTheSchoolsWordsWithItsPathWhole) {
  CrearPadre(0, 0, 900, 600);
  std::error_code error;
  fs::create_directories(kQorda, error);
  TempFolder temporal;
  const fs::path carpeta = temporal.Path() / L"Horarios del curso 2025-2026" / L"copia desde la memoria USB";
  fs::create_directories(carpeta);
  const fs::path cortado = carpeta / L"instituto.xml";
  const std::string entero = ReadBytes(fs::path(RutaWindows(PONTEXA_SOURCE_DIR "/ejemplos/saga/instituto.xml")));
  WriteBytes(cortado, entero.substr(0, entero.size() / 3));
  SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ARCHIVO", cortado.wstring().c_str());
  Arrancar("exportar", Hexadecimal(padre_));

  HWND caja = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (caja = VentanaDelProceso(proceso_.dwProcessId, L"#32770", L"Pontexa")) != nullptr; }));
  HWND texto = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (texto = TextoDeLaCaja(caja)) != nullptr && IsWindowVisible(texto); }, 30));
  const std::wstring dicho = TextoPedido(texto);
  EXPECT_EQ(dicho.rfind(L"El archivo", 0), 0u) << U8(dicho);
  EXPECT_NE(dicho.find(L"est\u00e1 da\u00f1ado o incompleto (quiz\u00e1 se cort\u00f3 al copiarlo)"), std::wstring::npos)
      << U8(dicho);
  EXPECT_NE(dicho.find(L"en la l\u00ednea"), std::wstring::npos) << U8(dicho);
  EXPECT_TRUE(dicho.ends_with(L"No se ha cambiado nada.")) << U8(dicho);
  EXPECT_TRUE(SeLeeEntero(texto, L"'" + cortado.wstring() + L"'"));
  Fotografiar(caja, "error-archivo-cortado.png");

  PostMessageW(caja, WM_COMMAND, IDOK, 0);
  // After a failed direction the dialog shows, docked, and waits.
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

}  // namespace
