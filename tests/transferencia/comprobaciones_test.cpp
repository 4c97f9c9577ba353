// The checks before a transfer: the real run and the dry run make the same
// ones, in both directions, with the same message, and change nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "centro_resuelto.h"
#include "oidos.h"
#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "tables/transfer_lock.h"
#include "transferencia/transferencia.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Modo;
using transferencia::Peticion;

struct Caso {
  const char* nombre;
  // Spoils the request (or the files it names) of a good transfer.
  std::function<void(const CentroResuelto&, Peticion&)> estropear;
  const char* tipo;
  // The message, given the request; none when it is another layer's words
  // (then the two runs only have to agree).
  std::function<std::string(const Peticion&)> mensaje;
  bool soloImportar = false;
};

std::string NoExisteArchivo(const Peticion&) { return "No existe archivo"; }

const Caso kCasos[] = {
    {"FileThatDoesNotExist", [](const CentroResuelto& c, Peticion& p) { p.archivo = c / "no-esta.xml"; },
     "archivo_inexistente", NoExisteArchivo},
    {"EmptyPath", [](const CentroResuelto&, Peticion& p) { p.archivo.clear(); }, "archivo_inexistente",
     NoExisteArchivo},
    {"FolderGivenAsTheFile", [](const CentroResuelto& c, Peticion& p) { p.archivo = c.Carpeta(); },
     "archivo_inexistente", NoExisteArchivo},
#ifndef _WIN32
    // Opening it would wait for a writer for ever.
    {"FifoGivenAsTheFile",
     [](const CentroResuelto& c, Peticion& p) {
       p.archivo = c / "tubo.xml";
       ASSERT_EQ(mkfifo(p.archivo.c_str(), 0600), 0);
     },
     "archivo_inexistente", NoExisteArchivo},
#endif
    {"ExchangeFolderThatDoesNotExist", [](const CentroResuelto& c, Peticion& p) { p.carpeta = c / "NO-EXISTE"; },
     "carpeta_inexistente",
     [](const Peticion& p) { return "No existe la carpeta de intercambio '" + platform::Utf8(p.carpeta) + "'"; }},
    {"ExchangeFolderThatIsAFile", [](const CentroResuelto& c, Peticion& p) { p.carpeta = c / "QORDA.txt";
       WriteBytes(p.carpeta, "C:\\QORDA"); },
     "carpeta_no_es_carpeta",
     [](const Peticion& p) {
       return "La carpeta de intercambio '" + platform::Utf8(p.carpeta) +
              "' es un archivo: indique la carpeta donde Mirvane deja sus tablas";
     }},
    // The place of a lock file taken: the real run could not lock.
    {"ExchangeFolderLockFileIsAFolder",
     [](const CentroResuelto& c, Peticion&) { fs::create_directory(c.Carpeta() / tables::kTransferLockName); },
     "bloqueo_imposible", nullptr},
    {"SagaFileLockFileIsAFolder",
     [](const CentroResuelto& c, Peticion&) {
       fs::create_directory(c / ("." + platform::Utf8(c.Saga().filename()) + std::string(tables::kSagaLockMark)));
     },
     "bloqueo_imposible", nullptr, /*soloImportar=*/true},
    // A journal Pontexa did not write: the real run's recovery refuses it.
    {"JournalNamingAFileOutsideTheFolder",
     [](const CentroResuelto& c, Peticion&) {
       WriteBytes(c / "victima.txt", "keep");
       WriteBytes(c.Carpeta() / "PONTEXA.DIARIO",
                  "PONTEXA-DIARIO 2\nSUSTITUIR\nPROFT\t/nope\t/nope2\t" + platform::Utf8(c / "victima.txt") + "\t1\n");
     },
     "reemplazo_rechazado", nullptr},
    {"RootThatIsNotDocument",
     [](const CentroResuelto& c, Peticion& p) {
       p.archivo = c / "ajustes.xml";
       WriteBytes(p.archivo, "<?xml version=\"1.0\"?>\n<ajustes><valor>1</valor></ajustes>\n");
     },
     "raiz_no_document",
     [](const Peticion& p) {
       return "El archivo '" + platform::Utf8(p.archivo) +
              "' no es un archivo de intercambio de SAGA, sino otro tipo de archivo XML ('ajustes'): elija el archivo "
              "que exportó SAGA";
     }},
};

// Every regular file under `carpeta`, name and bytes.
std::map<std::string, std::string> Archivos(const fs::path& carpeta) {
  std::map<std::string, std::string> archivos;
  for (const auto& entrada : fs::recursive_directory_iterator(carpeta)) {
    if (entrada.is_regular_file() && entrada.path().filename() != tables::kTransferLockName) {
      archivos[platform::Utf8(entrada.path())] = ReadBytes(entrada.path());
    }
  }
  return archivos;
}

// The real run's words: the check's, then, once, that nothing changed.
std::string ConNadaCambiado(const std::string& mensaje) {
  const std::string nada = "No se ha cambiado nada.";
  if (mensaje.find(nada) != std::string::npos) return mensaje;
  return mensaje + (mensaje.ends_with('.') ? " " : ". ") + nada;
}

class Comprobaciones : public ::testing::TestWithParam<Caso> {};

TEST_P(Comprobaciones, RealAndDryRunRefuseWithTheSameMessageAndChangeNothing) {
  const Caso& caso = GetParam();
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    if (caso.soloImportar && direccion == Direccion::Exportar) continue;
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    const CentroResuelto centro;
    Peticion real = centro.Pedir(direccion);
    caso.estropear(centro, real);
    const auto antes = Archivos(centro.Carpeta().parent_path());

    // The dry run first: it changes nothing, and reports the check alone.
    Oidos oidos;
    Peticion comprobar = real;
    comprobar.modo = Modo::Comprobar;
    comprobar.observador = &oidos;
    const transferencia::Resultado resultado = transferencia::Transferir(comprobar);
    ASSERT_EQ(oidos.errores.size(), 1u);
    EXPECT_EQ(oidos.errores[0].tipo, caso.tipo);
    const std::string mensaje = caso.mensaje ? caso.mensaje(real) : oidos.errores[0].mensaje;
    EXPECT_FALSE(mensaje.empty());
    EXPECT_EQ(oidos.errores[0].mensaje, mensaje);
    EXPECT_EQ(resultado.errores, 1u);
    EXPECT_EQ(Archivos(centro.Carpeta().parent_path()), antes);

    // The real run says the same, and that nothing changed, which is so;
    // "No existe archivo" stays exactly the dialog's words.
    try {
      transferencia::Transferir(real);
      ADD_FAILURE() << "the real run went on";
    } catch (const transferencia::NoExisteArchivo& error) {
      EXPECT_EQ(caso.tipo, std::string("archivo_inexistente"));
      EXPECT_EQ(error.what(), mensaje);
    } catch (const pontexa::Error& error) {
      EXPECT_NE(caso.tipo, std::string("archivo_inexistente")) << "not told apart as NoExisteArchivo";
      EXPECT_EQ(error.what(), ConNadaCambiado(mensaje));
    }
    EXPECT_EQ(Archivos(centro.Carpeta().parent_path()), antes);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, Comprobaciones, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The dry run finds every check that fails, not only the first.
TEST(ComprobacionesJuntas, TheDryRunReportsAMissingFileAndAMissingFolderTogether) {
  const CentroResuelto centro;
  Oidos oidos;
  Peticion peticion = centro.Pedir(Direccion::Importar, Modo::Comprobar);
  peticion.archivo = centro / "no-esta.xml";
  peticion.carpeta = centro / "NO-EXISTE";
  peticion.observador = &oidos;
  transferencia::Transferir(peticion);
  ASSERT_EQ(oidos.errores.size(), 2u);
  EXPECT_EQ(oidos.errores[0].tipo, "archivo_inexistente");
  EXPECT_EQ(oidos.errores[1].tipo, "carpeta_inexistente");
}

// With another Pontexa transfer running (its locks held), the dry run says
// so as the real run says it after its wait, and blames no other program for
// the tables that transfer holds.
TEST(ComprobacionesJuntas, ATransferRunningNowIsNamedAsTheRealRunNamesIt) {
  const CentroResuelto centro;
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    const tables::TransferLock otra =
        tables::TransferLock::ForExchangeFolder(centro.Carpeta(), tables::TransferLock::Use::Write);
    std::optional<tables::TransferLock> otraEnElArchivo;
    if (direccion == Direccion::Importar) otraEnElArchivo.emplace(tables::TransferLock::ForSagaFile(centro.Saga()));
    // An export in its switch holds the tables too.
    const std::optional<platform::FileLock> tabla = platform::FileLock::TryExclusive(centro.Carpeta() / "PROFT.DBF");
    ASSERT_TRUE(tabla);
    Oidos oidos;
    Peticion comprobar = centro.Pedir(direccion, Modo::Comprobar);
    comprobar.observador = &oidos;
    transferencia::Transferir(comprobar);

    Peticion real = centro.Pedir(direccion);
    real.espera.total = std::chrono::milliseconds(0);
    std::string mensaje;
    try {
      transferencia::Transferir(real);
    } catch (const tables::TransferBusyError& error) {
      mensaje = error.what();
    }
    ASSERT_FALSE(mensaje.empty());
    ASSERT_FALSE(oidos.errores.empty());
    EXPECT_EQ(oidos.errores[0].tipo, "transferencia_en_curso");
    EXPECT_EQ(oidos.errores[0].mensaje + " No se ha cambiado nada.", mensaje);
    for (const auto& error : oidos.errores) EXPECT_EQ(error.mensaje.find("otro programa"), std::string::npos) << error.mensaje;
  }
}

}  // namespace
}  // namespace pontexa::test_support
