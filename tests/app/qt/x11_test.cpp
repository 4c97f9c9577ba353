// The real program on a real X server: docked into a foreign window by its id,
// run from the command line as Mirvane runs it, leaving its status behind.
// Starts its own Xvfb; skipped where there is none.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using pontexa::test_support::FindProgram;
using pontexa::test_support::Process;
using pontexa::test_support::ProcessOptions;
using pontexa::test_support::ProcessResult;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::RunProcess;
using pontexa::test_support::SourceDir;
using pontexa::test_support::TempFolder;
using namespace std::chrono_literals;

namespace {

std::string Hex(std::uint32_t valor) {
  std::ostringstream texto;
  texto << std::hex << std::uppercase << valor;
  return texto.str();
}

bool Esperar(const std::function<bool()>& condicion, std::chrono::seconds plazo) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (std::chrono::steady_clock::now() < fin) {
    if (condicion()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condicion();
}

class ServidorX : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<fs::path> xvfb = FindProgram("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    // Xvfb writes the display it took on the descriptor -displayfd names:
    // here its standard output.
    ProcessOptions opciones;
    opciones.timeLimit = 5min;
    xvfb_ = std::make_unique<Process>(
        std::vector<std::string>{xvfb->string(), "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        opciones);
    ASSERT_TRUE(xvfb_->WaitForOutput("\n")) << xvfb_->Error();
    const std::string numero = xvfb_->Output();
    display_ = ":" + numero.substr(0, numero.find('\n'));

    conexion_ = xcb_connect(display_.c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(conexion_), 0);
    CrearPadre(0, 0, 1280, 1024);

    fs::create_directories(carpeta_ / "c" / "QORDA");
    saga_ = carpeta_ / "centro.xml";
    fs::copy_file(SourceDir() / "ejemplos" / "saga" / "instituto.xml", saga_);
  }

  // Mirvane's window: a top-level window of the given place and size (no
  // window manager here, so that is its inside too).
  void CrearPadre(int x, int y, int ancho, int alto) {
    if (padre_ != 0) xcb_destroy_window(conexion_, padre_);
    const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion_)).data;
    padre_ = xcb_generate_id(conexion_);
    const std::uint32_t valores[] = {pantalla->white_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(conexion_, XCB_COPY_FROM_PARENT, padre_, pantalla->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(ancho),
                      static_cast<std::uint16_t>(alto), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, pantalla->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, valores);
    xcb_map_window(conexion_, padre_);
    xcb_flush(conexion_);
  }

  void TearDown() override {
    programa_.reset();
    if (conexion_ != nullptr) xcb_disconnect(conexion_);
    if (xvfb_) xvfb_->Terminate();
  }

  // Starts the program (its words separated by blanks) in the background;
  // Terminado() tells when it ended.
  void Lanzar(const std::string& parametros, const std::optional<std::string>& archivo) {
    std::vector<std::string> orden = {PONTEXA_PROGRAMA};
    std::istringstream palabras(parametros);
    for (std::string palabra; palabras >> palabra;) orden.push_back(palabra);
    ProcessOptions opciones;
    opciones.timeLimit = 60s;
    opciones.environment = {{"DISPLAY", display_},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"PONTEXA_UNIDAD_C", (carpeta_ / "c").string()},
                            {"PONTEXA_MIRVANE_INI", estado_.string()},
                            {"PONTEXA_PRUEBA_SIN_MENSAJES", "1"}};
    if (archivo) opciones.environment.emplace_back("PONTEXA_PRUEBA_ARCHIVO", *archivo);
    programa_ = std::make_unique<Process>(orden, opciones);
  }
  bool Terminado() const { return programa_ && !programa_->Running(); }
  void EsperarFin() {
    const ProcessResult fin = programa_->Wait();
    EXPECT_FALSE(fin.timedOut) << Salida();
    EXPECT_EQ(fin.exitCode, 0) << Salida();
  }
  std::string Salida() const { return programa_ ? programa_->Error() : std::string(); }
  // What the message and error boxes said, without Qt's own warnings.
  std::string Mensajes() const {
    std::istringstream lineas(Salida());
    std::string linea, mensajes;
    while (std::getline(lineas, linea)) {
      if (linea.rfind("Mensaje: ", 0) == 0 || linea.rfind("Error: ", 0) == 0) mensajes += linea + "\n";
    }
    return mensajes;
  }
  std::string Estado() const { return fs::exists(estado_) ? ReadBytes(estado_) : "(sin archivo)"; }

  // Windows that were created in or reparented into the parent window.
  std::vector<xcb_window_t> HijosQueLlegaron() {
    std::vector<xcb_window_t> hijos;
    while (xcb_generic_event_t* evento = xcb_poll_for_event(conexion_)) {
      const auto tipo = evento->response_type & ~0x80;
      if (tipo == XCB_REPARENT_NOTIFY) {
        const auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(evento);
        if (r->parent == padre_) hijos.push_back(r->window);
      } else if (tipo == XCB_CREATE_NOTIFY) {
        const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(evento);
        if (c->parent == padre_) hijos.push_back(c->window);
      }
      std::free(evento);
    }
    return hijos;
  }

  struct Hijo {
    xcb_window_t id;
    int x, y, ancho, alto;
    bool visible;
  };
  std::vector<Hijo> HijosActuales() {
    std::vector<Hijo> hijos;
    xcb_query_tree_reply_t* arbol = xcb_query_tree_reply(conexion_, xcb_query_tree(conexion_, padre_), nullptr);
    if (arbol == nullptr) return hijos;
    const xcb_window_t* ids = xcb_query_tree_children(arbol);
    for (int i = 0; i < xcb_query_tree_children_length(arbol); ++i) {
      auto* g = xcb_get_geometry_reply(conexion_, xcb_get_geometry(conexion_, ids[i]), nullptr);
      auto* a = xcb_get_window_attributes_reply(conexion_, xcb_get_window_attributes(conexion_, ids[i]), nullptr);
      if (g != nullptr && a != nullptr) {
        hijos.push_back({ids[i], g->x, g->y, g->width, g->height, a->map_state == XCB_MAP_STATE_VIEWABLE});
      }
      std::free(g);
      std::free(a);
    }
    std::free(arbol);
    return hijos;
  }

  TempFolder carpeta_;
  fs::path estado_ = carpeta_ / "Mirvane.ini";
  fs::path saga_;
  std::unique_ptr<Process> xvfb_;
  std::unique_ptr<Process> programa_;
  std::string display_;
  xcb_connection_t* conexion_ = nullptr;
  xcb_window_t padre_ = 0;
};

TEST_F(ServidorX, ExportDocksIntoTheGivenWindowFinishesClosesAndLeavesOne) {
  Lanzar("EXPORTAR " + Hex(padre_), saga_.string());
  EsperarFin();
  EXPECT_EQ(Mensajes(), "Mensaje: Proceso finalizado\n") << Salida();
  // Docked under Mirvane the final message carries its details too: the
  // sample school's 8 warnings and 16 changed codes.
  for (const char* linea : {"\n  Tablas escritas:\n", "\n  Códigos cambiados para que no se repitan (16):\n",
                            "\n  Avisos (8):\n"}) {
    EXPECT_NE(Salida().find(linea), std::string::npos) << linea << Salida();
  }
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
  for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"}) {
    EXPECT_TRUE(fs::exists(carpeta_ / "c" / "QORDA" / (std::string(tabla) + ".DBF"))) << tabla;
  }
  EXPECT_FALSE(HijosQueLlegaron().empty()) << "the dialog never became a child of the parent window";
}

// Qt's real message box on a real X server: the final message of the sample
// school's export keeps its text and its one answer, and folds its details
// behind a Spanish button; opened, they show whole (warnings grouped as
// `comprobar` groups them). Leaves the picture in the scratch folder.
TEST_F(ServidorX, FinalMessageFoldsItsDetailsBehindASpanishButton) {
  const fs::path foto = carpeta_ / "detalles.png";
  ProcessOptions opciones;
  opciones.timeLimit = 120s;
  opciones.environment = {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}};
  const ProcessResult hecho = RunProcess({PONTEXA_CAPTURA, "--detalles", saga_.string(), foto.string()}, opciones);
  ASSERT_FALSE(hecho.timedOut) << hecho.out << hecho.err;
  EXPECT_EQ(hecho.exitCode, 0) << hecho.out << hecho.err;
  EXPECT_EQ(hecho.out.rfind("Texto: Proceso finalizado\nBotones: 2\nBotón: Aceptar\nBotón: Mostrar detalles...\n"
                            "Botón: Ocultar detalles...\nDetalles visibles: sí\nExportación de '",
                            0),
            0u)
      << hecho.out;
  for (const char* linea : {"\nTablas escritas:\n  ASIGNOMT: ", "\nCódigos cambiados para que no se repitan (16):\n",
                            "\n    … y 6 más\n", "\nAvisos (8):\n"}) {
    EXPECT_NE(hecho.out.find(linea), std::string::npos) << linea << hecho.out;
  }
  EXPECT_TRUE(fs::exists(foto));
}

// Qt's real error box on a real X server, as a person sees it: the text in
// the lines the program broke it into (at blanks, never inside a quoted
// path), none broken again by Qt, `enteros` each whole on one line. Runs
// the capture tool's `modo`; leaves the picture in the scratch folder.
struct LoQueDiceLaCaja {
  std::vector<std::string> lineas;
  int dibujadas = -1;
  // The text as one line: the lines were broken at blanks.
  std::string Todo() const {
    std::string todo;
    for (const std::string& linea : lineas) todo += (todo.empty() ? "" : " ") + linea;
    return todo;
  }
};

LoQueDiceLaCaja Leer(const std::string& salida) {
  LoQueDiceLaCaja caja;
  std::istringstream lineas(salida);
  for (std::string linea; std::getline(lineas, linea);) {
    if (linea.rfind("Línea: ", 0) == 0) caja.lineas.push_back(linea.substr(std::string("Línea: ").size()));
    if (linea.rfind("Líneas dibujadas: ", 0) == 0) caja.dibujadas = std::stoi(linea.substr(std::string("Líneas dibujadas: ").size()));
  }
  return caja;
}

TEST_F(ServidorX, HelpWithNothingToShowItSaysWhereItIsWhole) {
  const fs::path foto = carpeta_ / "ayuda-sin-programas.png";
  ProcessOptions opciones;
  opciones.timeLimit = 120s;
  opciones.environment = {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}};
  const ProcessResult hecho =
      RunProcess({PONTEXA_CAPTURA, "--ayuda-sin-programas", carpeta_.Path().string(), foto.string()}, opciones);
  ASSERT_FALSE(hecho.timedOut) << hecho.out << hecho.err;
  EXPECT_EQ(hecho.exitCode, 0) << hecho.out << hecho.err;
  const LoQueDiceLaCaja caja = Leer(hecho.out);
  EXPECT_EQ(caja.Todo().rfind("No hay ningún programa que muestre la ayuda: instale un navegador. La ayuda está en '", 0), 0u)
      << hecho.out;
  const std::string pagina =
      "'" + (carpeta_ / "Programas de la secretaría" / "Pontexa (copia de prueba)" / "ayuda" / "index.htm").string() + "'";
  EXPECT_TRUE(std::any_of(caja.lineas.begin(), caja.lineas.end(),
                          [&](const std::string& linea) { return linea.find(pagina) != std::string::npos; }))
      << pagina << "\n" << hecho.out;
  EXPECT_EQ(caja.dibujadas, static_cast<int>(caja.lineas.size())) << hecho.out;
  EXPECT_TRUE(fs::exists(foto));
}

TEST_F(ServidorX, ACutFileIsToldInTheSchoolsWordsWithItsPathWhole) {
  const fs::path carpeta = carpeta_ / "Horarios del curso 2025-2026" / "copia desde la memoria USB";
  fs::create_directories(carpeta);
  const fs::path cortado = carpeta / "instituto.xml";
  const std::string entero = ReadBytes(saga_);
  pontexa::test_support::WriteBytes(cortado, entero.substr(0, entero.size() / 3));
  const fs::path foto = carpeta_ / "error-archivo-cortado.png";
  ProcessOptions opciones;
  opciones.timeLimit = 120s;
  opciones.environment = {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"PONTEXA_UNIDAD_C", (carpeta_ / "c").string()}};
  const ProcessResult hecho = RunProcess({PONTEXA_CAPTURA, "--error", cortado.string(), foto.string()}, opciones);
  ASSERT_FALSE(hecho.timedOut) << hecho.out << hecho.err;
  EXPECT_EQ(hecho.exitCode, 0) << hecho.out << hecho.err;
  const LoQueDiceLaCaja caja = Leer(hecho.out);
  ASSERT_FALSE(caja.lineas.empty()) << hecho.out;
  const std::string todo = caja.Todo();
  EXPECT_EQ(todo.rfind("El archivo '" + cortado.string() +
                           "' está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido en la línea ",
                       0),
            0u)
      << hecho.out;
  EXPECT_TRUE(todo.ends_with(". No se ha cambiado nada.")) << hecho.out;
  EXPECT_TRUE(std::any_of(caja.lineas.begin(), caja.lineas.end(), [&](const std::string& linea) {
    return linea.find("'" + cortado.string() + "'") != std::string::npos;
  })) << hecho.out;
  EXPECT_EQ(caja.dibujadas, static_cast<int>(caja.lineas.size())) << hecho.out;
  EXPECT_TRUE(fs::exists(foto));
}

// Shown inside the parent (a word that runs nothing, or after a failed
// direction), the dialog lies centred in the parent's inside, never above or
// left of it, whatever the screen's size; "&Salir" then ends it.
struct Colocacion {
  const char* nombre;
  bool trasUnFallo;
  int ancho, alto;  // of the parent, at (100, 50) on a 1280 x 1024 screen
  int x, y;         // expected, within the parent
};

class Colocado : public ServidorX, public ::testing::WithParamInterface<Colocacion> {};

TEST_P(Colocado, DialogShowsCentredInTheParentUntilSalirWritesZero) {
  const Colocacion& caso = GetParam();
  CrearPadre(100, 50, caso.ancho, caso.alto);
  const fs::path roto = carpeta_ / "roto.xml";
  pontexa::test_support::WriteBytes(roto, "<document><subjects>");
  if (caso.trasUnFallo) {
    Lanzar("exportar " + Hex(padre_), roto.string());
  } else {
    Lanzar("ver " + Hex(padre_), std::nullopt);
  }
  std::optional<Hijo> dialogo;
  ASSERT_TRUE(Esperar(
      [&] {
        for (const Hijo& h : HijosActuales()) {
          if (h.visible && h.ancho == 632 && h.alto == 266) dialogo = h;
        }
        return dialogo.has_value();
      },
      30s))
      << Salida();
  EXPECT_EQ(dialogo->x, caso.x);
  EXPECT_EQ(dialogo->y, caso.y);
  EXPECT_FALSE(Terminado());
  if (caso.trasUnFallo) {
    EXPECT_NE(Mensajes().find("Error: "), std::string::npos) << Salida();
  }

  // "&Salir": the lower panel starts at y 168, the button at (256, 32) in it.
  ProcessOptions enLaPantalla;
  enLaPantalla.environment = {{"DISPLAY", display_}};
  const ProcessResult clic = RunProcess(
      {"xdotool", "mousemove", "--window", std::to_string(dialogo->id), "300", "212", "click", "1"}, enLaPantalla);
  ASSERT_EQ(clic.exitCode, 0) << clic.err;
  EsperarFin();
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Tamanos, Colocado,
                         ::testing::Values(Colocacion{"Ver", false, 900, 600, 134, 167},
                                           Colocacion{"TrasUnFallo", true, 900, 600, 134, 167},
                                           // Low enough to cut it, high enough to show "&Salir".
                                           Colocacion{"MasBaja", true, 800, 230, 84, 0},
                                           Colocacion{"MasEstrecha", false, 500, 700, 0, 217}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(ServidorX, IdNamingNoWindowRunsUndockedAndStillWritesTheStatus) {
  // Xvfb hands out ids from its clients' ranges; this one belongs to none.
  Lanzar("exportar 7FFFFFF0", std::string());
  EsperarFin();
  EXPECT_EQ(Mensajes(), "Mensaje: No existe archivo\n") << Salida();
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=-1\r\n");
  EXPECT_TRUE(HijosQueLlegaron().empty());
}

}  // namespace
