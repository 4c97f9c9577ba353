// The window "Datos anteriores" through its logic with a scripted view, over
// a real copy store: the sample school exported (its tables replaced), then
// undone through the window, refused where Mirvane saved since and undone
// all the same when asked; damaged entries listed, never offered. No
// toolkit: the same cases run on Linux and under Wine.

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/copias_en_palabras.h"
#include "app/datos_anteriores.h"
#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/temp_folder.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"
#include "transferencia/titulos_de_avisos.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using pontexa::platform::Quoted;
using pontexa::platform::Utf8;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::SourceDir;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;
namespace pt = pontexa::transferencia;

namespace {

bool Contiene(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Records what the logic asks, in one list of events, and answers its
// questions from a script.
class VistaGuionada : public VistaDatosAnteriores {
 public:
  std::vector<std::string> eventos;  // "Lista 3 [0]", "Detalle", "Deshacer sí|no", "Pregunta", "Espera sí|no", ...
  std::string explicacion;
  std::vector<FilaDeCopia> filas;
  std::optional<std::size_t> seleccionada;
  std::string detalle;
  bool deshacer = false;
  std::vector<std::string> preguntas, acciones, mensajes, errores;
  std::deque<bool> respuestas;  // nothing left: "Cancelar"
  bool espera = false;

  void MostrarLista(const std::string& texto, const std::vector<FilaDeCopia>& lista,
                    std::optional<std::size_t> fila) override {
    explicacion = texto;
    filas = lista;
    seleccionada = fila;
    eventos.push_back("Lista " + std::to_string(lista.size()));
  }
  void MostrarDetalle(const std::string& texto) override { detalle = texto; }
  void ActivarDeshacer(bool activo) override { deshacer = activo; }
  bool Preguntar(const std::string& texto, const std::string& accion) override {
    preguntas.push_back(texto);
    acciones.push_back(accion);
    eventos.push_back("Pregunta");
    if (respuestas.empty()) return false;
    const bool si = respuestas.front();
    respuestas.pop_front();
    return si;
  }
  void MostrarMensaje(const std::string& texto) override {
    mensajes.push_back(texto);
    eventos.push_back("Mensaje");
  }
  void MostrarError(const std::string& texto) override {
    errores.push_back(texto);
    eventos.push_back("Error");
  }
  void CursorDeEspera(bool activo) override {
    espera = activo;
    eventos.push_back(activo ? "Espera sí" : "Espera no");
  }
};

const char* const kTablas[] = {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "GRUPOST.DBF", "ASIGT.DBF", "DIASHORAST.DBF"};

class DatosAnterioresDeUnCentro : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(qorda_);
    fs::copy_file(SourceDir() / "ejemplos" / "saga" / "instituto.xml", saga_);
    // Mirvane's six tables as a school has them: exported once (that copy
    // kept elsewhere), the days and hours typed in and the timetable solved.
    pt::Transferir({.direccion = pt::Direccion::Exportar, .archivo = saga_, .carpeta = qorda_, .ajustes = {','},
                    .copias = carpeta_ / "otras-copias"});
    for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
      fs::copy_file(SourceDir() / "ejemplos" / "qorda" / tabla, qorda_ / tabla, fs::copy_options::overwrite_existing);
    }
  }
  std::map<std::string, std::string> Tablas() const {
    std::map<std::string, std::string> tablas;
    for (const char* tabla : kTablas) tablas[tabla] = fs::exists(qorda_ / tabla) ? ReadBytes(qorda_ / tabla) : "(no existe)";
    return tablas;
  }
  pt::Resultado Exportar() {
    return pt::Transferir({.direccion = pt::Direccion::Exportar, .archivo = saga_, .carpeta = qorda_,
                           .ajustes = {','}, .copias = almacen_});
  }
  DatosAnteriores& Abrir() {
    logica_.emplace(vista_, EntornoDeCopias{almacen_, {}});
    logica_->Abrir();
    return *logica_;
  }

  TempFolder carpeta_;
  fs::path qorda_ = carpeta_ / "QORDA";
  fs::path saga_ = carpeta_ / "centro.xml";
  fs::path almacen_ = carpeta_ / "copias";
  VistaGuionada vista_;
  std::optional<DatosAnteriores> logica_;
};

TEST_F(DatosAnterioresDeUnCentro, AnEmptyStoreSaysSoAndOffersNothing) {
  Abrir();
  EXPECT_TRUE(vista_.filas.empty());
  EXPECT_EQ(vista_.seleccionada, std::nullopt);
  EXPECT_EQ(vista_.detalle, SinCopias());
  EXPECT_FALSE(vista_.deshacer);
  // What is kept, for how long and where, in the school's words.
  EXPECT_TRUE(Contiene(vista_.explicacion, "las últimas 20 transferencias terminadas y todas las de los últimos 30 "
                                           "días, mientras no ocupen más de 1 GB, en " + Quoted(almacen_)))
      << vista_.explicacion;
  logica_->DeshacerClick();
  EXPECT_TRUE(vista_.preguntas.empty());
}

// The export is listed in words (never "exportar" or a UTC stamp), the
// selected one tells each file it replaced with its place and its warnings
// as the final message shows them, under one count that agrees with the
// index (changed codes included).
TEST_F(DatosAnterioresDeUnCentro, ListsTheExportInTheSchoolsWordsAndTellsWhatItReplaced) {
  const pt::Resultado exportado = Exportar();
  ASSERT_TRUE(exportado.copia);
  Abrir();
  ASSERT_EQ(vista_.filas.size(), 1u);
  const FilaDeCopia& fila = vista_.filas.front();
  const pt::Registro registro = *pt::LeerCopias(almacen_).front().registro;
  EXPECT_EQ(fila.fecha, FechaLocal(registro.fecha));
  EXPECT_EQ(fila.fecha.size(), 19u);
  EXPECT_EQ(fila.fecha[2], '/');
  EXPECT_EQ(fila.transferencia, "Exportación a Mirvane");
  EXPECT_EQ(fila.resultado, "Terminada");
  EXPECT_EQ(fila.avisos, "24");
  EXPECT_EQ(registro.avisos, 24u);
  EXPECT_EQ(fila.archivo, Utf8(saga_));
  EXPECT_EQ(fila.carpeta, Utf8(qorda_));
  EXPECT_TRUE(fila.deshacible);
  EXPECT_EQ(vista_.seleccionada, 0u);
  EXPECT_TRUE(vista_.deshacer);

  const std::string& detalle = vista_.detalle;
  EXPECT_EQ(detalle.rfind("Exportación a Mirvane del " + fila.fecha + "\n", 0), 0u) << detalle;
  EXPECT_TRUE(Contiene(detalle, "Archivo de SAGA: " + Quoted(saga_) + "\n")) << detalle;
  EXPECT_TRUE(Contiene(detalle, "Resultado: terminada.\n")) << detalle;
  EXPECT_TRUE(Contiene(detalle, "lo que había se guarda en " + Quoted(exportado.copia->carpeta / "antes"))) << detalle;
  for (const char* tabla : kTablas) {
    EXPECT_TRUE(Contiene(detalle, "  " + Quoted(qorda_ / tabla) + " (")) << tabla << "\n" << detalle;
  }
  EXPECT_TRUE(Contiene(detalle, "Avisos (24):\n  Códigos cambiados para que no se repitan (16):\n")) << detalle;
  EXPECT_TRUE(Contiene(detalle, "  " + pt::TituloDelTipo("horas_no_numericas") + " (")) << detalle;
  EXPECT_FALSE(Contiene(detalle, "horas_no_numericas")) << detalle;
}

// "Deshacer" asks first (what goes back, where, and that what is there now
// is kept as "Vuelta atrás"), shows the hourglass while it works, ends
// clearly, and the six tables are back byte for byte; the undo is listed on
// top, selected, naming the export it undid, and can be undone in its turn.
TEST_F(DatosAnterioresDeUnCentro, UndoAsksPutsTheSixTablesBackAndCanItselfBeUndone) {
  const std::map<std::string, std::string> antes = Tablas();
  Exportar();
  const std::map<std::string, std::string> exportadas = Tablas();
  ASSERT_NE(exportadas, antes);
  DatosAnteriores& logica = Abrir();
  // In a sentence, the date and the time stay on one line.
  std::string fecha = vista_.filas.front().fecha;
  fecha.replace(fecha.find(' '), 1, "\u00a0");
  vista_.eventos.clear();
  vista_.respuestas = {true};
  logica.DeshacerClick();

  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  EXPECT_EQ(vista_.eventos, (std::vector<std::string>{"Pregunta", "Espera sí", "Espera no", "Mensaje", "Lista 2"}));
  EXPECT_EQ(vista_.acciones, (std::vector<std::string>{"Deshacer"}));
  const std::string& pregunta = vista_.preguntas.front();
  EXPECT_EQ(pregunta.rfind("¿Volver a poner lo que había antes de la exportación del " + fecha + "?\n", 0), 0u)
      << pregunta;
  EXPECT_TRUE(Contiene(pregunta, "Se pondrán de nuevo ASIGNOMT.DBF, PROFT.DBF, AULAT.DBF, GRUPOST.DBF, ASIGT.DBF y "
                                 "DIASHORAST.DBF en " + Quoted(qorda_) + ", tal como estaban.\n"))
      << pregunta;
  EXPECT_TRUE(Contiene(pregunta, "Cierre Mirvane")) << pregunta;
  EXPECT_TRUE(Contiene(pregunta, "Lo que hay ahora no se pierde")) << pregunta;
  EXPECT_TRUE(Contiene(pregunta, "«Vuelta atrás»")) << pregunta;
  EXPECT_EQ(Tablas(), antes);
  EXPECT_FALSE(vista_.espera);
  EXPECT_EQ(vista_.mensajes.front().rfind("Hecho: ha vuelto lo que había antes de la exportación del " + fecha, 0), 0u)
      << vista_.mensajes.front();

  ASSERT_EQ(vista_.filas.size(), 2u);
  EXPECT_EQ(vista_.filas.front().transferencia, "Vuelta atrás");
  EXPECT_EQ(vista_.seleccionada, 0u);
  EXPECT_TRUE(Contiene(vista_.detalle, "Volvió a poner lo que había antes de la exportación del " + fecha + ".\n"))
      << vista_.detalle;

  // The undo undone: the exported tables again.
  vista_.respuestas = {true};
  logica.DeshacerClick();
  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  EXPECT_EQ(Tablas(), exportadas);
  EXPECT_EQ(vista_.filas.size(), 3u);
}

TEST_F(DatosAnterioresDeUnCentro, CancellingTheQuestionChangesNothing) {
  Exportar();
  const std::map<std::string, std::string> exportadas = Tablas();
  DatosAnteriores& logica = Abrir();
  vista_.respuestas = {false};
  logica.DeshacerClick();
  EXPECT_EQ(vista_.preguntas.size(), 1u);
  EXPECT_TRUE(vista_.mensajes.empty());
  EXPECT_EQ(Tablas(), exportadas);
  EXPECT_EQ(pt::LeerCopias(almacen_).size(), 1u);
}

// Mirvane saved DIASHORAST in place after the export (the days and hours
// typed in): the undo is refused, naming it and what that means, and
// "Deshacer de todos modos" is offered with its cost spelt out. Cancelled,
// nothing changes; accepted, the tables before the export come back and
// what Mirvane saved is kept as "Vuelta atrás".
TEST_F(DatosAnterioresDeUnCentro, ChangedSinceIsRefusedNamedAndUndoneAllTheSameWhenAsked) {
  const std::map<std::string, std::string> antes = Tablas();
  Exportar();
  {
    std::string tabla = ReadBytes(qorda_ / "DIASHORAST.DBF");
    tabla.back() = tabla.back() == '\x1a' ? ' ' : '\x1a';
    WriteBytes(qorda_ / "DIASHORAST.DBF", tabla);
  }
  const std::map<std::string, std::string> guardadas = Tablas();
  DatosAnteriores& logica = Abrir();
  vista_.respuestas = {false};
  logica.DeshacerClick();
  ASSERT_EQ(vista_.preguntas.size(), 1u);
  EXPECT_EQ(vista_.acciones, (std::vector<std::string>{"Deshacer de todos modos"}));
  const std::string& rechazo = vista_.preguntas.front();
  EXPECT_EQ(rechazo.rfind("No se ha deshecho nada: después de la exportación del ", 0), 0u) << rechazo;
  EXPECT_TRUE(Contiene(rechazo, " ha cambiado " + Quoted(qorda_ / "DIASHORAST.DBF") + ".\n")) << rechazo;
  EXPECT_TRUE(Contiene(rechazo, "Mirvane guardó esa tabla después de la transferencia")) << rechazo;
  EXPECT_TRUE(Contiene(rechazo, "«Deshacer de todos modos» pone igualmente lo que había antes")) << rechazo;
  EXPECT_TRUE(Contiene(rechazo, "deja de estar en él")) << rechazo;
  EXPECT_TRUE(Contiene(rechazo, "«Vuelta atrás»")) << rechazo;
  EXPECT_TRUE(vista_.mensajes.empty());
  EXPECT_EQ(Tablas(), guardadas);

  vista_.respuestas = {true};
  logica.DeshacerClick();
  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  EXPECT_EQ(vista_.acciones.back(), "Deshacer de todos modos");
  EXPECT_EQ(Tablas(), antes);
  ASSERT_EQ(vista_.mensajes.size(), 1u);
  // What Mirvane saved is not lost: the undo's own copy has it.
  const std::vector<pt::Entrada> entradas = pt::LeerCopias(almacen_);
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(ReadBytes(entradas.front().carpeta / "antes" / "DIASHORAST.DBF"), guardadas.at("DIASHORAST.DBF"));
}

// A damaged entry is listed as such and never offered for undo; the good
// ones beside it still are.
TEST_F(DatosAnterioresDeUnCentro, ADamagedEntryIsListedAsSuchAndNeverOffered) {
  Exportar();
  const pt::Resultado segunda = Exportar();
  WriteBytes(segunda.copia->carpeta / "indice.txt", "no es un índice\n");
  DatosAnteriores& logica = Abrir();
  ASSERT_EQ(vista_.filas.size(), 2u);
  EXPECT_EQ(vista_.filas[0].transferencia, "Copia dañada");
  EXPECT_FALSE(vista_.filas[0].deshacible);
  EXPECT_TRUE(vista_.filas[1].deshacible);
  EXPECT_EQ(vista_.seleccionada, 0u);
  EXPECT_FALSE(vista_.deshacer);
  EXPECT_EQ(vista_.detalle.rfind("Copia dañada: ", 0), 0u) << vista_.detalle;
  EXPECT_TRUE(Contiene(vista_.detalle, Quoted(segunda.copia->carpeta))) << vista_.detalle;
  logica.DeshacerClick();
  EXPECT_TRUE(vista_.preguntas.empty());

  logica.Seleccionar(1);
  EXPECT_TRUE(vista_.deshacer);
  logica.Seleccionar(0);
  EXPECT_FALSE(vista_.deshacer);
}

// A transfer whose end was not recorded is said so, honestly, and still
// offered: the copy holds what it replaced.
TEST_F(DatosAnterioresDeUnCentro, AnUnfinishedEntryIsSaidSo) {
  const pt::Resultado exportado = Exportar();
  const fs::path indice = exportado.copia->carpeta / "indice.txt";
  std::string texto = ReadBytes(indice);
  const std::size_t en = texto.find("correcto");
  ASSERT_NE(en, std::string::npos);
  WriteBytes(indice, texto.replace(en, 8, "sin terminar"));
  Abrir();
  ASSERT_EQ(vista_.filas.size(), 1u);
  EXPECT_EQ(vista_.filas.front().resultado, "Sin terminar");
  EXPECT_TRUE(vista_.filas.front().deshacible);
  EXPECT_TRUE(Contiene(vista_.detalle, "Resultado: sin terminar. ")) << vista_.detalle;
}

// A store that cannot be listed says why, in place of the list.
TEST_F(DatosAnterioresDeUnCentro, AStoreThatCannotBeReadSaysWhy) {
  WriteBytes(almacen_, "un archivo donde iría la carpeta");
  Abrir();
  EXPECT_TRUE(vista_.filas.empty());
  EXPECT_FALSE(vista_.deshacer);
  EXPECT_EQ(vista_.detalle.rfind("No se pueden leer las copias guardadas en " + Quoted(almacen_), 0), 0u)
      << vista_.detalle;
}

// The store keeps UTC; a school reads its own clock.
void Zona(const std::optional<std::string>& tz) {
  pontexa::test_support::SetEnv("TZ", tz);
#ifdef _WIN32
  _tzset();
#else
  tzset();
#endif
}

TEST(FechaLocal, ShowsTheUsersClock) {
  const std::optional<std::string> antes = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
  Zona("UTC0");
  EXPECT_EQ(FechaLocal("2026-12-13T13:45:12Z"), "13/12/2026 13:45:12");
  Zona("CET-1");
  EXPECT_EQ(FechaLocal("2026-12-13T13:45:12Z"), "13/12/2026 14:45:12");
  EXPECT_EQ(FechaLocal("2026-12-31T23:30:00Z"), "01/01/2027 00:30:00");
  Zona(antes);
  // Anything else as it is.
  EXPECT_EQ(FechaLocal("ayer"), "ayer");
  EXPECT_EQ(FechaLocal("2026-02-30T13:45:12Z"), "2026-02-30T13:45:12Z");
}

}  // namespace
