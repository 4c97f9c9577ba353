// The real program on a real X server: docked into a foreign window by its id,
// run from the command line as Mirvane runs it, leaving its status behind.
// Starts its own Xvfb; skipped where there is none.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <functional>
#include <map>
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
  // sample school's 24 warnings, 16 of them changed codes.
  for (const char* linea : {"\n  Tablas escritas:\n", "\n  Avisos (24):\n    Códigos cambiados para que no se repitan (16):\n"}) {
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
  for (const char* linea : {"\nTablas escritas:\n  ASIGNOMT: ", "\nAvisos (24):\n  Códigos cambiados para que no se repitan (16):\n",
                            "\n    … y 6 más\n"}) {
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

// --- The way back: "Datos anteriores" -----------------------------------------

// The exchange folder as a school has it: the six tables of the sample
// school's export (made by pontexa-cli, its copy kept apart), with the days
// and hours and the timetable Mirvane solved.
std::map<std::string, std::string> CentroEnQorda(const fs::path& saga, const fs::path& qorda, const fs::path& aparte) {
  ProcessOptions opciones;
  opciones.timeLimit = 60s;
  opciones.environment = {{"XDG_DATA_HOME", aparte.string()}};
  const ProcessResult hecho = RunProcess({PONTEXA_CLI, "exportar", saga.string(), "--carpeta", qorda.string()}, opciones);
  EXPECT_EQ(hecho.exitCode, 0) << hecho.err;
  for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
    fs::copy_file(SourceDir() / "ejemplos" / "qorda" / tabla, qorda / tabla, fs::copy_options::overwrite_existing);
  }
  std::map<std::string, std::string> tablas;
  for (const auto& tabla : fs::directory_iterator(qorda)) tablas[tabla.path().filename().string()] = ReadBytes(tabla.path());
  return tablas;
}

std::map<std::string, std::string> Tablas(const fs::path& qorda) {
  std::map<std::string, std::string> tablas;
  for (const auto& tabla : fs::directory_iterator(qorda)) {
    if (tabla.path().filename() == "PONTEXA.BLOQUEO") continue;
    tablas[tabla.path().filename().string()] = ReadBytes(tabla.path());
  }
  return tablas;
}

std::vector<std::string> LineasQueEmpiezan(const std::string& salida, const std::string& inicio) {
  std::vector<std::string> lineas;
  std::istringstream todas(salida);
  for (std::string linea; std::getline(todas, linea);) {
    if (linea.rfind(inicio, 0) == 0) lineas.push_back(linea.substr(inicio.size()));
  }
  return lineas;
}

struct Caso {
  const char* nombre;
  bool rechazo;   // Mirvane saves DIASHORAST after the export
  bool acoplado;  // the dialog that opens the window is docked into the parent
};

class CaminoDeVuelta : public ServidorX, public ::testing::WithParamInterface<Caso> {};

// The export through the Qt dialog, then the window from the dialog's
// button (by hand, or docked in Mirvane's window): the undo asked and ended,
// the six tables byte for byte as before; where Mirvane saved DIASHORAST
// since, the refusal naming it, cancelled with nothing changed, then
// "Deshacer de todos modos". The pictures stay in the scratch folder.
TEST_P(CaminoDeVuelta, TheExportIsUndoneThroughTheWindow) {
  const Caso& caso = GetParam();
  const fs::path qorda = carpeta_ / "c" / "QORDA";
  const std::map<std::string, std::string> antes = CentroEnQorda(saga_, qorda, carpeta_ / "aparte");
  std::vector<std::string> orden = {PONTEXA_CAPTURA, "--datos-anteriores", saga_.string(), qorda.string(),
                                    (carpeta_ / "fotos").string()};
  if (caso.rechazo) orden.push_back("--rechazo");
  if (caso.acoplado) {
    orden.push_back("--acoplado");
    orden.push_back(Hex(padre_));
  }
  ProcessOptions opciones;
  opciones.timeLimit = 180s;
  opciones.environment = {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"},
                          {"XDG_DATA_HOME", (carpeta_ / "datos").string()}};
  const ProcessResult hecho = RunProcess(orden, opciones);
  ASSERT_FALSE(hecho.timedOut) << hecho.out << hecho.err;
  EXPECT_EQ(hecho.exitCode, 0) << hecho.out << hecho.err;

  EXPECT_EQ(LineasQueEmpiezan(hecho.out, "Texto: "), std::vector<std::string>{"Proceso finalizado"}) << hecho.out;
  EXPECT_EQ(LineasQueEmpiezan(hecho.out, "Nota: "),
            std::vector<std::string>{"Se ha guardado una copia de lo que había antes. Para volver a ello: «Datos "
                                     "anteriores», en este diálogo."})
      << hecho.out;
  EXPECT_EQ(LineasQueEmpiezan(hecho.out, "Padre: "), std::vector<std::string>{"el diálogo"}) << hecho.out;
  const std::vector<std::string> filas = LineasQueEmpiezan(hecho.out, "Fila: ");
  ASSERT_FALSE(filas.empty()) << hecho.out;
  EXPECT_NE(filas.front().find("|Exportación a Mirvane|Terminada|24|" + saga_.string() + "|" + qorda.string()),
            std::string::npos)
      << filas.front();
  const std::vector<std::string> preguntas = LineasQueEmpiezan(hecho.out, "Pregunta: ");
  ASSERT_FALSE(preguntas.empty()) << hecho.out;
  if (caso.rechazo) {
    EXPECT_NE(preguntas.front().find("ha cambiado '" + (qorda / "DIASHORAST.DBF").string() + "'"), std::string::npos)
        << preguntas.front();
    EXPECT_EQ(LineasQueEmpiezan(hecho.out, "Sin cambios tras cancelar: "), std::vector<std::string>{"sí"}) << hecho.out;
    EXPECT_NE(hecho.out.find("Botón: Deshacer de todos modos\n"), std::string::npos) << hecho.out;
  } else {
    EXPECT_EQ(preguntas.front().rfind("¿Volver a poner lo que había antes de la exportación del ", 0), 0u)
        << preguntas.front();
  }
  EXPECT_EQ(LineasQueEmpiezan(hecho.out, "Fin: ").size(), 1u) << hecho.out;
  EXPECT_EQ(Tablas(qorda), antes);
  // The window lies over the dialog that opened it.
  const std::vector<std::string> ventana = LineasQueEmpiezan(hecho.out, "Ventana: ");
  const std::vector<std::string> dialogo = LineasQueEmpiezan(hecho.out, "Diálogo: ");
  ASSERT_EQ(ventana.size(), 1u);
  ASSERT_EQ(dialogo.size(), 1u);
  int vx, vy, vw, vh, dx, dy, dw, dh;
  ASSERT_EQ(std::sscanf(ventana[0].c_str(), "%d,%d,%d,%d", &vx, &vy, &vw, &vh), 4);
  ASSERT_EQ(std::sscanf(dialogo[0].c_str(), "%d,%d,%d,%d", &dx, &dy, &dw, &dh), 4);
  const int cx = dx + dw / 2, cy = dy + dh / 2;
  EXPECT_TRUE(cx >= vx && cx < vx + vw && cy >= vy && cy < vy + vh) << ventana[0] << " / " << dialogo[0];
  for (const char* foto : {"1-final.png", "2-ventana.png", "4-pregunta.png", "5-fin.png", "6-despues.png"}) {
    EXPECT_TRUE(fs::exists(carpeta_ / "fotos" / foto)) << foto;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, CaminoDeVuelta,
                         ::testing::Values(Caso{"AMano", false, false}, Caso{"Rechazado", true, false},
                                           Caso{"AcopladoRechazado", true, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Docked under Mirvane, the final message lies over Mirvane's window (not
// in the middle of the screen), with its note in view.
TEST_F(ServidorX, DockedTheFinalMessageLiesOverMirvanesWindow) {
  CrearPadre(700, 500, 560, 420);
  std::vector<std::string> orden = {PONTEXA_PROGRAMA, "exportar", Hex(padre_)};
  ProcessOptions opciones;
  opciones.timeLimit = 90s;
  opciones.environment = {{"DISPLAY", display_},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"PONTEXA_UNIDAD_C", (carpeta_ / "c").string()},
                          {"PONTEXA_MIRVANE_INI", estado_.string()},
                          {"XDG_DATA_HOME", (carpeta_ / "datos").string()},
                          {"PONTEXA_PRUEBA_ARCHIVO", saga_.string()}};
  programa_ = std::make_unique<Process>(orden, opciones);
  ProcessOptions enLaPantalla;
  enLaPantalla.timeLimit = 60s;
  enLaPantalla.environment = {{"DISPLAY", display_}};
  // The box: a window titled "Pontexa" larger than Qt's own 1 x 1 one of
  // that name. Its place once the box has placed itself (a window manager
  // would move it again; Xvfb has none): over the parent, whole on the
  // 1280 x 1024 screen.
  std::string caja;
  int x = 0, y = 0, ancho = 0, alto = 0;
  ASSERT_TRUE(Esperar([&] {
    const ProcessResult buscadas = RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^Pontexa$"}, enLaPantalla);
    std::istringstream ids(buscadas.out);
    for (std::string id; std::getline(ids, id);) {
      const ProcessResult lugar = RunProcess({"xdotool", "getwindowgeometry", "--shell", id}, enLaPantalla);
      std::sscanf(lugar.out.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &ancho, &alto);
      const int cx = x + ancho / 2, cy = y + alto / 2;
      if (ancho > 100 && cx >= 700 && cx < 1260 && cy >= 500 && cy < 920) {
        caja = id;
        return true;
      }
    }
    return false;
  }, 30s)) << x << "," << y << " " << ancho << "x" << alto << Salida();
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + ancho, 1280);
  EXPECT_LE(y + alto, 1024);
  const ProcessResult enter = RunProcess({"xdotool", "windowfocus", "--sync", caja, "key", "Return"}, enLaPantalla);
  ASSERT_EQ(enter.exitCode, 0) << enter.err;
  EsperarFin();
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

TEST_F(ServidorX, IdNamingNoWindowRunsUndockedAndStillWritesTheStatus) {
  // Xvfb hands out ids from its clients' ranges; this one belongs to none.
  Lanzar("exportar 7FFFFFF0", std::string());
  EsperarFin();
  EXPECT_EQ(Mensajes(), "Mensaje: No existe archivo\n") << Salida();
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=-1\r\n");
  EXPECT_TRUE(HijosQueLlegaron().empty());
}

}  // namespace
