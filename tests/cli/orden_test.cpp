// pontexa-cli's command line and its texts, run in the test's own process
// through the library the program is made of.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/orden.h"
#include "cli/programa.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace pontexa;
using pontexa::platform::Utf8;
using pontexa::test_support::SourceDir;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

struct Ejecucion {
  int codigo;
  std::string out, err;
};

Ejecucion Cli(const std::vector<std::string>& argumentos) {
  std::ostringstream out, err;
  const int codigo = cli::EjecutarPontexaCli(argumentos, out, err);
  return {codigo, out.str(), err.str()};
}

TEST(OrdenCli, WrongUseSaysWhatIsWrongAndExitsWithTwo) {
  const struct {
    std::vector<std::string> argumentos;
    const char* problema;
  } casos[] = {
      {{}, "falta la orden: exportar, importar, comprobar, historial o deshacer"},
      {{"comprobar"}, "falta la dirección tras comprobar: exportar o importar"},
      {{"comprobar", "exportar"}, "falta el archivo de SAGA tras 'comprobar exportar'"},
      {{"importar", "--carpeta", "q"}, "falta el archivo de SAGA tras 'importar'"},
      {{"importar", "a.xml", "b.xml"}, "sobra 'b.xml': 'importar' lleva un solo archivo"},
      {{"borrar", "a.xml"}, "orden desconocida: borrar"},
      {{"comprobar", "borrar", "a.xml"}, "orden desconocida: borrar"},
      {{"exportar", "a.xml", "--formato", "json"}, "--formato es para comprobar; exportar escribe siempre texto"},
      {{"importar", "--formato=texto", "a.xml"}, "--formato es para comprobar; importar escribe siempre texto"},
      {{"comprobar", "exportar", "a.xml", "--avisos"}, "--avisos es para exportar e importar; comprobar ya los muestra"},
      {{"comprobar", "exportar", "a.xml", "--formato", "xml"}, "formato desconocido: xml"},
      {{"comprobar", "exportar", "a.xml", "--formato"}, "falta el formato tras --formato"},
      {{"exportar", "a.xml", "--carpeta"}, "falta la carpeta tras --carpeta"},
      {{"exportar", "a.xml", "--sin-esto"}, "opción desconocida: --sin-esto"},
  };
  for (const auto& caso : casos) {
    const Ejecucion r = Cli(caso.argumentos);
    EXPECT_EQ(r.codigo, cli::kSalidaUso) << caso.problema;
    EXPECT_EQ(r.err, std::string("pontexa-cli: ") + caso.problema + "\n\n" + cli::kUso);
    EXPECT_EQ(r.out, "") << caso.problema;
  }
}

TEST(OrdenCli, OptionsGoAnywhereInEitherForm) {
  const struct {
    std::vector<std::string> argumentos;
    transferencia::Direccion direccion;
    transferencia::Modo modo;
    const char* carpeta;  // "" when none
    transferencia::Formato formato;
    bool avisos;
  } casos[] = {
      {{"exportar", "a.xml"}, transferencia::Direccion::Exportar, transferencia::Modo::Real, "",
       transferencia::Formato::Texto, false},
      {{"--carpeta=q r", "importar", "a.xml", "--avisos"}, transferencia::Direccion::Importar,
       transferencia::Modo::Real, "q r", transferencia::Formato::Texto, true},
      {{"comprobar", "--formato=json", "importar", "--carpeta", "q", "a.xml"}, transferencia::Direccion::Importar,
       transferencia::Modo::Comprobar, "q", transferencia::Formato::Json, false},
      {{"comprobar", "exportar", "a.xml", "--formato", "texto"}, transferencia::Direccion::Exportar,
       transferencia::Modo::Comprobar, "", transferencia::Formato::Texto, false},
  };
  for (const auto& caso : casos) {
    const auto leida = cli::LeerOrden(caso.argumentos);
    ASSERT_TRUE(std::holds_alternative<cli::Orden>(leida)) << std::get<cli::UsoIncorrecto>(leida).problema;
    const cli::Orden& orden = std::get<cli::Orden>(leida);
    EXPECT_EQ(orden.direccion, caso.direccion);
    EXPECT_EQ(orden.modo, caso.modo);
    EXPECT_EQ(orden.archivo, "a.xml");
    EXPECT_EQ(orden.carpeta ? Utf8(*orden.carpeta) : "", caso.carpeta);
    EXPECT_EQ(orden.formato, caso.formato);
    EXPECT_EQ(orden.avisos, caso.avisos);
  }
}

TEST(OrdenCli, HelpShowsEveryOptionOfEachOrder) {
  const Ejecucion r = Cli({"exportar", "--help"});
  EXPECT_EQ(r.codigo, cli::kSalidaCorrecta);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, StartsWith("Uso: pontexa-cli exportar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
                                "     pontexa-cli importar ARCHIVO.xml [--carpeta DIR] [--avisos]\n"
                                "     pontexa-cli comprobar exportar|importar ARCHIVO.xml [--carpeta DIR] "
                                "[--formato texto|json]\n"));
}

TEST(OrdenCli, AnExchangeFolderThatIsAFileIsCalledSo) {
  TempFolder tmp;
  const fs::path saga = tmp / "centro.xml";
  fs::copy_file(SourceDir() / "ejemplos/saga/instituto.xml", saga);
  const fs::path archivo = tmp / "QORDA";
  WriteBytes(archivo, "no soy una carpeta");
  const std::string mensaje = "La carpeta de intercambio '" + Utf8(archivo) +
                              "' es un archivo: indique la carpeta donde Mirvane deja sus tablas";
  for (const char* orden : {"exportar", "importar"}) {
    const Ejecucion r = Cli({orden, Utf8(saga), "--carpeta", Utf8(archivo)});
    EXPECT_EQ(r.codigo, cli::kSalidaFallo) << orden;
    EXPECT_EQ(r.err, mensaje + ". No se ha cambiado nada.\n") << orden;
    EXPECT_EQ(r.out, "") << orden;
    const Ejecucion comprobado = Cli({"comprobar", orden, Utf8(saga), "--carpeta", Utf8(archivo)});
    EXPECT_EQ(comprobado.codigo, cli::kSalidaFallo) << orden;
    EXPECT_THAT(comprobado.out, HasSubstr("  La carpeta de intercambio no es una carpeta (1):\n    - " + mensaje + "\n")) << orden;
  }
  EXPECT_EQ(pontexa::test_support::ReadBytes(archivo), "no soy una carpeta");
}

// The error that stops the run is what the user must read first.
TEST(OrdenCli, TheDryRunsTextPutsTheErrorsBeforeTheWarnings) {
  TempFolder tmp;
  fs::create_directory(tmp / "QORDA");
  const fs::path saga = tmp / "centro.xml";
  WriteBytes(saga,
             "<document><subjects><subject name=\"Sin id\"/><subject id=\"S1\" name=\"Lengua\" hours=\"dos\"/>"
             "</subjects><groups><group id=\"G1\" name=\"ESO 1A\"><assigned-subjects><assigned-subject id=\"S1\">"
             "<assigned-teachers><assigned-teacher id=\"T9\"/></assigned-teachers></assigned-subject>"
             "</assigned-subjects></group></groups></document>");
  const Ejecucion r = Cli({"comprobar", "exportar", Utf8(saga), "--carpeta", Utf8(tmp / "QORDA")});
  EXPECT_EQ(r.codigo, cli::kSalidaFallo);
  const std::size_t errores = r.out.find("Errores que detendrían la transferencia (1):");
  const std::size_t avisos = r.out.find("Avisos (");
  ASSERT_NE(errores, std::string::npos) << r.out;
  ASSERT_NE(avisos, std::string::npos) << r.out;
  EXPECT_LT(errores, avisos) << r.out;
  EXPECT_LT(r.out.find("\n"), errores) << "the heading comes first: " << r.out;
  EXPECT_THAT(r.out, ::testing::EndsWith("Resultado: fallaría\n"));
}

// Sends SIGTERM to the process at its first write: an interruption that
// comes when the transfer has finished and writes its result.
class InterrumpeAlEscribir final : public std::stringbuf {
 protected:
  std::streamsize xsputn(const char* texto, std::streamsize n) override {
    Interrumpir();
    return std::stringbuf::xsputn(texto, n);
  }
  int_type overflow(int_type c) override {
    Interrumpir();
    return std::stringbuf::overflow(c);
  }

 private:
  void Interrumpir() {
    if (interrumpido_) return;
    interrumpido_ = true;
    std::raise(SIGTERM);
  }
  bool interrumpido_ = false;
};

// Runs in a child (a death test): the process must live on to tell its
// result, exit with its status, and say why it did not stop at once.
TEST(OrdenCli, AnInterruptionAfterTheSaveLeavesTheResultAndItsStatus) {
#ifdef _WIN32
  GTEST_SKIP() << "SIGTERM is how POSIX systems interrupt a program";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder tmp;
  fs::create_directory(tmp / "QORDA");
  const fs::path saga = tmp / "instituto.xml";
  fs::copy_file(SourceDir() / "ejemplos/saga/instituto.xml", saga);
  ASSERT_EQ(Cli({"exportar", Utf8(saga), "--carpeta", Utf8(tmp / "QORDA")}).codigo, cli::kSalidaCorrecta);
  for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
    fs::copy_file(SourceDir() / "ejemplos/qorda" / tabla, tmp / "QORDA" / tabla, fs::copy_options::overwrite_existing);
  }
  EXPECT_EXIT(
      {
        InterrumpeAlEscribir resultado;
        std::ostream salida(&resultado);
        std::ostringstream errores;
        const int codigo = cli::EjecutarPontexaCli({"importar", Utf8(saga), "--carpeta", Utf8(tmp / "QORDA")},
                                                   salida, errores);
        std::fprintf(stderr, "%s%s", resultado.str().c_str(), errores.str().c_str());
        std::fflush(stderr);
        std::_Exit(codigo);
      },
      ::testing::ExitedWithCode(0),
      "228 sesiones\nProceso finalizado\n"
      "pontexa-cli: la interrupción llegó cuando la transferencia ya no se podía detener\n$");
#endif
}

}  // namespace
