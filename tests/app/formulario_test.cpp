// The form's behaviour, through its logic with a scripted view: the
// handlers' sequences, the run modes, the status values and file, the cursor
// and error rules. No toolkit: the same cases run on Linux and on Windows.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/formulario.h"
#include "app/transferencias_nucleo.h"
#include "guion_logica.h"
#include "platform/utf8_path.h"
#include "support/copias_aparte.h"
#include "support/temp_folder.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"
#include "transferencia/informe.h"
#include "transferencia/presentacion.h"
#include "transferencia/titulos_de_avisos.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using namespace pontexa::app::prueba;
using pontexa::platform::Utf8;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

class Logica : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(saga_, "<document/>");
    // Closing runs FormClose, as every view does.
    vista_.alCerrar = [this] { form_->FormClose(); };
  }

  // As a view builds the form: FormCreate at the end of its creation.
  Formulario& Crear(std::vector<std::string> parametros = {}) {
    form_ = std::make_unique<Formulario>(vista_, Entorno{std::move(parametros), *transferencias, estado_, carpeta_.Path()});
    form_->FormCreate();
    return *form_;
  }
  // As a view shows it: FormShow, then visible unless that closed it.
  Formulario& Abrir(std::vector<std::string> parametros = {}) {
    Formulario& form = Crear(std::move(parametros));
    form.FormShow();
    if (vista_.cierres == 0) vista_.visible = true;
    return form;
  }
  void CerrarComoLaVista() { vista_.Cerrar(); }
  std::string Estado() const { return fs::exists(estado_) ? ReadBytes(estado_) : "(sin archivo)"; }

  TempFolder carpeta_;
  fs::path saga_ = carpeta_ / "centro.xml";
  fs::path estado_ = carpeta_ / "Mirvane.ini";
  VistaGuionada vista_;
  TransferenciasGuionadas transferencias_;
  // What the form runs the directions with: the stand-in, unless a test
  // gives it the real service.
  Transferencias* transferencias = &transferencias_;
  std::unique_ptr<Formulario> form_;
};

// --- Interactive mode ------------------------------------------------------

TEST_F(Logica, ExportFinishesThenDisablesBothButtonsAfterTheMessage) {
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  bool esperaDurante = false;
  transferencias_.durante = [&] { esperaDurante = vista_.espera; };
  bool activosDuranteElMensaje = false;
  vista_.alMostrarMensaje = [&](const std::string&) { activosDuranteElMensaje = vista_.activas; };

  form.BExportarClick();

  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Exportar " + Utf8(saga_)}));
  EXPECT_TRUE(esperaDurante);
  EXPECT_FALSE(vista_.espera);
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  EXPECT_TRUE(activosDuranteElMensaje);
  EXPECT_FALSE(vista_.activas);
  EXPECT_EQ(form_->Estado(), 1);
  EXPECT_EQ(form_->ArchivoElegido(), saga_);
  EXPECT_EQ(vista_.cierres, 0);

  CerrarComoLaVista();
  EXPECT_EQ(Estado(), "(sin archivo)");  // the interactive mode never writes it
}

TEST_F(Logica, ImportFinishesWithoutTheWaitCursor) {
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  bool esperaDurante = true;
  transferencias_.durante = [&] { esperaDurante = vista_.espera; };

  form.BImportarClick();

  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Importar " + Utf8(saga_)}));
  EXPECT_FALSE(esperaDurante);
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  EXPECT_FALSE(vista_.activas);
  EXPECT_EQ(form_->Estado(), 1);
}

TEST_F(Logica, FileDialogCarriesTheSettingsOfOpenDialogXml) {
  Formulario& form = Abrir();
  form.BExportarClick();
  form.BImportarClick();
  ASSERT_EQ(vista_.pedidos.size(), 2u);
  for (const OpcionesArchivo& pedido : vista_.pedidos) {
    EXPECT_EQ(pedido.titulo, "Archivo XML");
    EXPECT_EQ(pedido.filtro, "*.xml");
    EXPECT_EQ(pedido.extension, "xml");
    EXPECT_EQ(pedido.carpetaInicial, carpeta_.Path());
  }
}

// The form with the real transfer service over an exchange folder of its own.
class ConElServicio : public Logica {
 protected:
  void SetUp() override {
    Logica::SetUp();
    fs::create_directory(intercambio_);
    nucleo_.emplace(intercambio_, espera_);
    transferencias = &*nucleo_;
  }
  // Everything in the exchange folder, name and bytes; the transfers' lock
  // file aside, which is the lock's own.
  std::map<std::string, std::string> Intercambio() const {
    std::map<std::string, std::string> archivos;
    for (const auto& entrada : fs::directory_iterator(intercambio_)) {
      if (entrada.path().filename() == pontexa::tables::kTransferLockName) continue;
      archivos[Utf8(entrada.path().filename())] = ReadBytes(entrada.path());
    }
    return archivos;
  }

  // The sample school exported and solved, as Mirvane leaves it.
  void CentroResuelto() {
    fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/saga/instituto.xml", saga_,
                  fs::copy_options::overwrite_existing);
    pontexa::transferencia::Transferir({.direccion = pontexa::transferencia::Direccion::Exportar,
                                        .archivo = saga_,
                                        .carpeta = intercambio_,
                                        .ajustes = {','}});
    for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
      fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/qorda" / tabla, intercambio_ / tabla,
                    fs::copy_options::overwrite_existing);
    }
  }

  fs::path intercambio_ = carpeta_ / "QORDA";
  pontexa::tables::LockWait espera_;
  std::optional<TransferenciasDelNucleo> nucleo_;
};

// Past its commit point a transfer holds interruptions so that it can
// finish; once the dialog has told the outcome it ends on one again, though
// it stays open. Runs in a child (a death test).
TEST_F(ConElServicio, AfterTheFinalMessageAnInterruptionEndsTheProgramAgain) {
#ifdef _WIN32
  GTEST_SKIP() << "SIGTERM is how POSIX systems interrupt a program";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CentroResuelto();
  EXPECT_EXIT(
      {
        Formulario& form = Abrir();
        vista_.respuestas.push_back(saga_);
        form.BImportarClick();
        if (vista_.mensajes != std::vector<std::string>{"Proceso finalizado"}) std::_Exit(2);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
#endif
}

struct CasoSinArchivo {
  const char* nombre;
  std::optional<std::string> respuesta;  // relative to the folder; nothing = cancelled
  bool importar;
};

class SinArchivo : public ConElServicio, public ::testing::WithParamInterface<CasoSinArchivo> {};

TEST_P(SinArchivo, SaysSoAndChangesNothingElse) {
  const CasoSinArchivo& caso = GetParam();
  Formulario& form = Abrir();
  if (caso.respuesta) vista_.respuestas.push_back(carpeta_ / *caso.respuesta);
  caso.importar ? form.BImportarClick() : form.BExportarClick();

  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"No existe archivo"}));
  EXPECT_TRUE(vista_.errores.empty());
  EXPECT_TRUE(vista_.activas);
  EXPECT_FALSE(vista_.espera);
  EXPECT_EQ(form_->Estado(), 0);
  EXPECT_EQ(vista_.cierres, 0);
  EXPECT_TRUE(Intercambio().empty());
  if (caso.respuesta) {
    EXPECT_EQ(form_->ArchivoElegido(), carpeta_ / *caso.respuesta);  // kept even though missing
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, SinArchivo,
                         ::testing::Values(CasoSinArchivo{"ExportCancelled", std::nullopt, false},
                                           CasoSinArchivo{"ImportCancelled", std::nullopt, true},
                                           CasoSinArchivo{"ExportMissing", "otro.xml", false},
                                           CasoSinArchivo{"ImportMissing", "otro.xml", true},
                                           CasoSinArchivo{"ExportFolderIsNoFile", "QORDA", false},
                                           CasoSinArchivo{"ImportFolderIsNoFile", "QORDA", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Any other XML file picked by mistake: an error box, nothing written, the
// status as it was, the buttons still there for the right file.
TEST_F(ConElServicio, AFileWhoseRootIsNotDocumentIsRefusedInBothDirections) {
  WriteBytes(saga_, "<?xml version=\"1.0\"?>\n<configuracion><valor>1</valor></configuracion>\n");
  WriteBytes(intercambio_ / "ASIGNOMT.DBF", "tabla de antes");
  const auto antes = Intercambio();
  Formulario& form = Abrir();
  for (const bool importar : {false, true}) {
    vista_.respuestas.push_back(saga_);
    importar ? form.BImportarClick() : form.BExportarClick();
  }
  const std::string esperado = "El archivo '" + Utf8(saga_) +
                               "' no es un archivo de intercambio de SAGA, sino otro tipo de archivo XML "
                               "('configuracion'): elija el archivo que exportó SAGA. No se ha cambiado nada.";
  EXPECT_EQ(vista_.errores, (std::vector<std::string>{esperado, esperado}));
  EXPECT_TRUE(vista_.mensajes.empty());
  EXPECT_EQ(ReadBytes(saga_), "<?xml version=\"1.0\"?>\n<configuracion><valor>1</valor></configuracion>\n");
  EXPECT_EQ(Intercambio(), antes);
  EXPECT_EQ(form_->Estado(), 0);
  EXPECT_TRUE(vista_.activas);
  EXPECT_FALSE(vista_.espera);
}

// --- The final message's details --------------------------------------------

namespace pt = pontexa::transferencia;

// What `comprobar` would say of the same transfer: its warnings, in its
// text, and its result.
struct Comprobacion {
  pt::Resultado resultado;
  std::string avisos;
};

class Detalles : public ConElServicio {
 protected:
  Comprobacion Comprobar(pt::Direccion direccion) {
    pt::Informe informe{pt::Formato::Texto};
    Comprobacion comprobacion;
    comprobacion.resultado = pt::Transferir(
        {.direccion = direccion, .modo = pt::Modo::Comprobar, .archivo = saga_, .carpeta = intercambio_,
         .ajustes = pontexa::text::RegionalSettings::FromEnvironment(), .observador = &informe});
    std::ostringstream avisos;
    pt::EscribirAvisos(informe, avisos);
    comprobacion.avisos = avisos.str();
    return comprobacion;
  }
  // The sample school, and for an import Mirvane's days and solution.
  void Instituto(bool resuelto) {
    fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/saga/instituto.xml", saga_,
                  fs::copy_options::overwrite_existing);
    if (!resuelto) return;
    pt::Transferir({.direccion = pt::Direccion::Exportar, .archivo = saga_, .carpeta = intercambio_, .ajustes = {','}});
    for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
      fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/qorda" / tabla, intercambio_ / tabla,
                    fs::copy_options::overwrite_existing);
    }
  }
  static bool Contiene(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
  }
};

// The sample school's export loses three things a school must hear of (an
// unknown teacher and subject leave CPROF and CASIG empty, hours "dos" count
// as 1: 8 warnings) and changes 16 codes to keep them unique. The final
// message stays "Proceso finalizado" and carries all of it, grouped as
// `comprobar` groups it, with the records of each table.
TEST_F(Detalles, ExportOfTheSampleSchoolCarriesItsWarningsAndTheRecordsOfEachTable) {
  Instituto(false);
  const Comprobacion comprobacion = Comprobar(pt::Direccion::Exportar);
  ASSERT_EQ(comprobacion.resultado.avisos, 8u + 16u);
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  form.BExportarClick();

  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  ASSERT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  const std::string& detalles = vista_.detalles.front();
  EXPECT_TRUE(Contiene(detalles, "Exportación de '" + Utf8(saga_) + "' a la carpeta de intercambio '" +
                                     Utf8(intercambio_) + "'.\n"))
      << detalles;
  std::string tablas = "Tablas escritas:\n";
  for (const auto& [tabla, registros] : comprobacion.resultado.tablas) {
    tablas += "  " + tabla + ": " + std::to_string(registros) + (registros == 1 ? " registro\n" : " registros\n");
  }
  EXPECT_EQ(comprobacion.resultado.tablas.size(), 6u);
  EXPECT_TRUE(Contiene(detalles, tablas)) << detalles;
  // comprobar's own text, whole: the first 10 of each kind and the count.
  EXPECT_TRUE(Contiene(detalles, comprobacion.avisos)) << detalles;
  // One count, as the copy's index and `historial` count them, over
  // headings a school reads, never the kinds' identifiers.
  EXPECT_TRUE(Contiene(detalles, "Avisos (24):\n  Códigos cambiados para que no se repitan (16):\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "    … y 6 más\n"));
  for (const char* tipo : {"codigo_cambiado", "profesor_desconocido", "asignatura_desconocida", "horas_no_numericas"}) {
    EXPECT_FALSE(Contiene(detalles, tipo)) << tipo << "\n" << detalles;
    EXPECT_TRUE(Contiene(detalles, "  " + pt::TituloDelTipo(tipo) + " (")) << tipo << "\n" << detalles;
  }
  // The copy the service kept of what the export replaced, and the way back.
  const std::vector<pt::Entrada> copias = pt::LeerCopias(pontexa::test_support::AlmacenDeLaPrueba());
  ASSERT_FALSE(copias.empty());  // newest first: this export's
  EXPECT_TRUE(Contiene(detalles, "Copia de lo sustituido: '" + Utf8(copias.front().carpeta) + "'\n")) << detalles;
  EXPECT_TRUE(Contiene(detalles, "  - con «Datos anteriores», en este diálogo: la transferencia 1 de su lista, "
                                 "«Deshacer»;\n"))
      << detalles;
  EXPECT_TRUE(Contiene(detalles, "«pontexa-cli deshacer» (la transferencia 1 de «pontexa-cli historial»)"))
      << detalles;
  // Below the text, always in view, the way back.
  EXPECT_EQ(vista_.notas, (std::vector<std::string>{"Se ha guardado una copia de lo que había antes. Para volver a "
                                                    "ello: «Datos anteriores», en este diálogo."}));
  // The same count as the copy's index, which `historial` shows.
  EXPECT_EQ(copias.front().registro->avisos, 24u);
  // The folder held no tables: by hand, going back is removing the six.
  EXPECT_TRUE(Contiene(detalles, "      borre de " + pontexa::platform::Quoted(intercambio_) +
                                     ": ASIGNOMT.DBF, PROFT.DBF, AULAT.DBF, GRUPOST.DBF, ASIGT.DBF y "
                                     "DIASHORAST.DBF, que no existían antes\n"))
      << detalles;
  EXPECT_FALSE(Contiene(detalles, "copie de esa carpeta")) << detalles;
}

// The import tells what the new time-tables section holds, as pontexa-cli
// does after a finished import.
TEST_F(Detalles, ImportCarriesTheCountsOfTheNewSection) {
  Instituto(true);
  const Comprobacion comprobacion = Comprobar(pt::Direccion::Importar);
  ASSERT_TRUE(comprobacion.resultado.completa);
  std::ostringstream resumen;
  pt::EscribirResumen(comprobacion.resultado, resumen);
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  form.BImportarClick();

  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  ASSERT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  const std::string& detalles = vista_.detalles.front();
  EXPECT_TRUE(Contiene(detalles, "Importación de la carpeta de intercambio '" + Utf8(intercambio_) + "' a '" +
                                     Utf8(saga_) + "'.\n\nEscrito en el archivo de SAGA:\n  " + resumen.str()))
      << detalles;
  EXPECT_TRUE(Contiene(resumen.str(), "time-tables: ")) << resumen.str();
  EXPECT_GT(comprobacion.resultado.seccion.entradas, 0u);
  EXPECT_TRUE(Contiene(detalles, comprobacion.avisos.empty() ? "Sin avisos.\n" : comprobacion.avisos)) << detalles;
}

// A message that is no transfer's end carries nothing more.
TEST_F(Detalles, NoFileAndErrorsCarryNoDetails) {
  Formulario& form = Abrir();
  vista_.respuestas.push_back(carpeta_ / "otro.xml");
  form.BExportarClick();
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"No existe archivo"}));
  EXPECT_EQ(vista_.detalles, (std::vector<std::string>{""}));
}

// The dialog's import holds the SAGA file before it reads it. Another
// program's import into the same file, saved while the dialog waits for it,
// is in the file the dialog then saves.
TEST_F(ConElServicio, AnImportMadeWhileTheDialogWaitsForTheFileIsKept) {
  CentroResuelto();
  std::optional<pontexa::tables::TransferLock> otra = pontexa::tables::TransferLock::ForSagaFile(saga_);
  {
    pontexa::tables::LockWait sinEspera;
    sinEspera.total = std::chrono::milliseconds(0);
    try {
      (void)pontexa::tables::TransferLock::ForSagaFile(saga_, sinEspera);
      GTEST_SKIP() << "this system cannot lock a SAGA file (the lock of the file is granted twice)";
    } catch (const pontexa::tables::TransferBusyError&) {
    }
  }
  // The other program's import: it changes the file while it holds it, then
  // lets go. The dialog's import is waiting by then (that is what calls this).
  const std::string marca = "<importado-por-otro-programa/>";
  int esperas = 0;
  espera_.total = std::chrono::seconds(60);
  espera_.poll = std::chrono::milliseconds(10);
  espera_.onWaiting = [&](const std::string&) {
    ++esperas;
    std::string xml = ReadBytes(saga_);
    xml.insert(xml.rfind("</document>"), marca);
    WriteBytes(saga_, xml);
    otra.reset();
  };
  nucleo_.emplace(intercambio_, espera_);

  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  form.BImportarClick();

  EXPECT_EQ(esperas, 1);
  ASSERT_TRUE(vista_.errores.empty()) << vista_.errores.front();
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  const std::string guardado = ReadBytes(saga_);
  EXPECT_NE(guardado.find(marca), std::string::npos) << "the other import was overwritten";
  EXPECT_NE(guardado.find("<time-tables>"), std::string::npos);
}

TEST_F(Logica, CancelAfterAFailedPressUsesTheFileOfThatPressInTheOtherDirection) {
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  transferencias_.fallaEn = "Exportar";
  form.BExportarClick();
  ASSERT_EQ(vista_.errores.size(), 1u);

  transferencias_.fallaEn.clear();
  transferencias_.llamadas.clear();
  form.BImportarClick();  // dialog cancelled

  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Importar " + Utf8(saga_)}));
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
}

struct CasoFallo {
  const char* nombre;
  const char* paso;
  bool importar;
};

class DireccionQueFalla : public Logica, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(DireccionQueFalla, ShowsTheErrorAndLeavesEverythingAsItWas) {
  const CasoFallo& caso = GetParam();
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  transferencias_.fallaEn = caso.paso;
  transferencias_.textoDelFallo = "No se puede crear la tabla 'ASIGNOMT' en 'C:\\QORDA': acceso denegado";
  caso.importar ? form.BImportarClick() : form.BExportarClick();

  EXPECT_EQ(vista_.errores,
            (std::vector<std::string>{"No se puede crear la tabla 'ASIGNOMT' en 'C:\\QORDA': acceso denegado."}));
  EXPECT_TRUE(vista_.mensajes.empty());
  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{std::string(caso.paso) + " " + Utf8(saga_)}));
  EXPECT_TRUE(vista_.activas);
  EXPECT_EQ(form_->Estado(), 0);
  EXPECT_FALSE(vista_.espera);
  EXPECT_EQ(vista_.cierres, 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, DireccionQueFalla,
                         ::testing::Values(CasoFallo{"Export", "Exportar", false},
                                           CasoFallo{"Import", "Importar", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ConPunto, AddsAStopOnlyAfterCharactersSortingAfterIt) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  for (const Caso& caso : {Caso{"Falta la carpeta", "Falta la carpeta."}, Caso{"Falta la carpeta.", "Falta la carpeta."},
                           Caso{"en 'X'", "en 'X'"}, Caso{"¿seguro?", "¿seguro?."}, Caso{"(1)", "(1)"},
                           Caso{"valor 7", "valor 7."}, Caso{"", ""}, Caso{"acción", "acción."}}) {
    EXPECT_EQ(ConPunto(caso.texto), caso.esperado) << caso.texto;
  }
}

// --- Help ------------------------------------------------------------------

TEST_F(Logica, F1AsksForContextOneAndTheButtonForTheContents) {
  Formulario& form = Abrir();
  form.TeclaF1();
  form.Button1Click();
  EXPECT_EQ(vista_.ayuda, (std::vector<std::string>{"Tema 1", "Contenido"}));
}

TEST_F(Logica, HelpThatCannotOpenSaysWhy) {
  Formulario& form = Abrir();
  vista_.fallaLaAyuda = true;
  form.Button1Click();
  form.TeclaF1();
  // Ends in a quote, which sorts before the full stop: the box adds none.
  EXPECT_EQ(vista_.errores, std::vector<std::string>(2, "No se encuentra el archivo de ayuda '/x/SAGA.chm'"));
}

TEST_F(Logica, HelpStillWorksAfterAFinishedTransfer) {
  Formulario& form = Abrir();
  vista_.respuestas.push_back(saga_);
  form.BExportarClick();
  ASSERT_FALSE(vista_.activas);
  form.Button1Click();
  EXPECT_EQ(vista_.ayuda, (std::vector<std::string>{"Contenido"}));
}

// --- Run modes -------------------------------------------------------------

struct CasoParametros {
  const char* nombre;
  std::vector<std::string> parametros;
};

class ModoInteractivo : public Logica, public ::testing::WithParamInterface<CasoParametros> {};

TEST_P(ModoInteractivo, AnyCountButTwoDocksNothingRunsNothingWritesNothing) {
  Abrir(GetParam().parametros);
  EXPECT_EQ(form_->NumParametros(), 0);
  EXPECT_TRUE(vista_.consultadas.empty());
  EXPECT_TRUE(vista_.acopladas.empty());
  EXPECT_TRUE(vista_.pedidos.empty());
  EXPECT_TRUE(vista_.visible);
  CerrarComoLaVista();
  EXPECT_EQ(Estado(), "(sin archivo)");
}

INSTANTIATE_TEST_SUITE_P(Casos, ModoInteractivo,
                         ::testing::Values(CasoParametros{"None", {}}, CasoParametros{"One", {"exportar"}},
                                           CasoParametros{"Three", {"exportar", "1A04C2", "x"}}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The Start menu's and the desktop's "Datos anteriores": one parameter, the
// interactive mode (nothing docked, nothing run, no status written), whose
// view opens that window alone. Two parameters stay Mirvane's call, whatever
// the first one says.
TEST_F(Logica, TheRecoveryWindowsParameterIsInteractiveAndNeverMirvanesCall) {
  Abrir({"--datos-anteriores"});
  EXPECT_TRUE(form_->SoloDatosAnteriores());
  EXPECT_EQ(form_->NumParametros(), 0);
  EXPECT_TRUE(vista_.consultadas.empty());
  EXPECT_TRUE(vista_.pedidos.empty());
  CerrarComoLaVista();
  EXPECT_EQ(Estado(), "(sin archivo)");

  for (const std::vector<std::string>& otros : {std::vector<std::string>{"--datos-anteriores", "1A04C2"},
                                                std::vector<std::string>{"datos-anteriores"},
                                                std::vector<std::string>{"--datos-anteriores", "x", "y"}}) {
    SCOPED_TRACE(otros.size());
    vista_.cierres = 0;
    Abrir(otros);
    EXPECT_FALSE(form_->SoloDatosAnteriores());
  }
  EXPECT_EQ(form_->NumParametros(), 0);
}

// The bottom band's button opens the window, also after a finished transfer
// has disabled the two directions.
TEST_F(Logica, DatosAnterioresOpensTheWindowAlsoAfterAFinishedTransfer) {
  Formulario& form = Abrir();
  form.BDatosAnterioresClick();
  vista_.respuestas.push_back(saga_);
  form.BExportarClick();
  ASSERT_FALSE(vista_.activas);
  form.BDatosAnterioresClick();
  EXPECT_EQ(vista_.datosAnteriores, 2);
}

struct CasoAutomatico {
  const char* nombre;
  const char* palabra;
  bool conArchivo;
  const char* estado;  // what Mirvane.ini holds afterwards
};

class ModoAutomatico : public Logica, public ::testing::WithParamInterface<CasoAutomatico> {};

TEST_P(ModoAutomatico, RunsBeforeTheDialogShowsClosesAndLeavesTheStatus) {
  const CasoAutomatico& caso = GetParam();
  if (caso.conArchivo) vista_.respuestas.push_back(saga_);

  Crear({caso.palabra, "1A04C2"});
  EXPECT_EQ(vista_.acopladas, (std::vector<std::uint32_t>{0x1A04C2}));
  EXPECT_EQ(form_->NumParametros(), 2);
  form_->FormShow();

  ASSERT_EQ(vista_.pedidos.size(), 1u);
  EXPECT_EQ(vista_.mensajes.size(), 1u);
  // Docked under Mirvane, the final message carries its details too.
  ASSERT_EQ(vista_.detalles.size(), 1u);
  EXPECT_EQ(vista_.detalles.front().empty(), !caso.conArchivo);
  EXPECT_EQ(vista_.cierres, 1);
  EXPECT_EQ(Estado(), std::string("[Transformadores]\r\nTransformado=") + caso.estado + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Casos, ModoAutomatico,
                         ::testing::Values(CasoAutomatico{"ExportFinished", "EXPORTAR", true, "1"},
                                           CasoAutomatico{"ExportCancelled", "exportar", false, "-1"},
                                           CasoAutomatico{"ImportFinished", "Importar", true, "1"},
                                           CasoAutomatico{"ImportCancelled", "importar", false, "0"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Logica, AutomatedWithAnUnknownWordWaitsDockedAndWritesZeroOnClose) {
  Abrir({"ver", "1a04c2"});
  EXPECT_EQ(vista_.acopladas, (std::vector<std::uint32_t>{0x1A04C2}));
  EXPECT_TRUE(vista_.pedidos.empty());
  EXPECT_TRUE(vista_.mensajes.empty());
  EXPECT_TRUE(vista_.visible);
  CerrarComoLaVista();
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST_F(Logica, AutomatedDirectionThatFailsStaysOpenAndKeepsTheStatus) {
  vista_.respuestas.push_back(saga_);
  transferencias_.fallaEn = "Exportar";
  Formulario& form = Abrir({"exportar", "1A04C2"});
  EXPECT_EQ(vista_.errores.size(), 1u);
  EXPECT_EQ(vista_.cierres, 0);
  EXPECT_TRUE(vista_.visible);
  EXPECT_TRUE(vista_.activas);

  // Used like the interactive one afterwards: a second press finishes and closes.
  transferencias_.fallaEn.clear();
  form.BImportarClick();  // cancelled: the file of the first press
  EXPECT_EQ(vista_.cierres, 1);
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

TEST_F(Logica, HandleThatIsNoNumberLeavesTheDialogUndockedAndNeverWritesTheStatus) {
  vista_.respuestas.push_back(saga_);
  Formulario& form = Crear({"exportar", "XYZ"});
  EXPECT_EQ(vista_.errores, (std::vector<std::string>{"'$XYZ' no es un valor entero válido."}));
  EXPECT_TRUE(vista_.consultadas.empty());
  EXPECT_TRUE(vista_.acopladas.empty());
  EXPECT_EQ(form_->NumParametros(), 0);

  form.FormShow();  // the direction still starts, finishes, and does not close
  EXPECT_EQ(transferencias_.llamadas, (std::vector<std::string>{"Exportar " + Utf8(saga_)}));
  EXPECT_EQ(vista_.mensajes, (std::vector<std::string>{"Proceso finalizado"}));
  EXPECT_EQ(vista_.cierres, 0);
  EXPECT_FALSE(vista_.activas);
  CerrarComoLaVista();
  EXPECT_EQ(Estado(), "(sin archivo)");
}

TEST_F(Logica, HandleNamingNoWindowRunsUndockedButStaysAutomated) {
  vista_.existe = false;
  vista_.respuestas.push_back(saga_);
  Crear({"exportar", "7FFFFFF0"});
  EXPECT_EQ(vista_.consultadas, (std::vector<std::uint32_t>{0x7FFFFFF0}));
  EXPECT_TRUE(vista_.acopladas.empty());
  EXPECT_EQ(form_->NumParametros(), 2);
  form_->FormShow();
  EXPECT_EQ(vista_.cierres, 1);
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
}

TEST_F(Logica, HandleWithAllThirtyTwoBitsIsReadAsUnsigned) {
  Crear({"ver", "FFFFFFFE"});
  EXPECT_EQ(vista_.consultadas, (std::vector<std::uint32_t>{0xFFFFFFFEu}));
  EXPECT_EQ(form_->NumParametros(), 2);
}

TEST_F(Logica, AutomatedRunKeepsEveryOtherLineOfMirvaneIni) {
  const std::string antes =
      "; Mirvane\r\n[General]\r\nIdioma=ES\r\n\r\n[transformadores]\r\nUltimo=SAGA\r\nTRANSFORMADO=-1\r\n"
      "Otro = 3\r\n\r\n[Ventanas]\r\nX=10\r\n";
  WriteBytes(estado_, antes);
  vista_.respuestas.push_back(saga_);
  Abrir({"exportar", "1A04C2"});
  EXPECT_EQ(Estado(),
            "; Mirvane\r\n[General]\r\nIdioma=ES\r\n\r\n[transformadores]\r\nUltimo=SAGA\r\nTransformado=1\r\n"
            "Otro = 3\r\n\r\n[Ventanas]\r\nX=10\r\n");
}

TEST_F(Logica, StatusThatCannotBeWrittenIsReportedOnceAndTheDialogClosesAnyway) {
  estado_ = carpeta_ / "no-existe" / "Mirvane.ini";
  Abrir({"ver", "1A04C2"});
  CerrarComoLaVista();
  ASSERT_EQ(vista_.errores.size(), 1u);
  EXPECT_NE(vista_.errores[0].find(Utf8(estado_)), std::string::npos) << vista_.errores[0];
}

}  // namespace
