// Mirvane.ini: one line changes, every other byte stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/archivo_estado.h"
#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "support/usuario_comun.h"

namespace fs = std::filesystem;
using pontexa::app::EscribirEstado;
using pontexa::app::PonerValorIni;
using pontexa::test_support::ComoUsuarioComun;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::ResultadoComun;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

#ifdef _WIN32
// MinGW's library makes no symbolic links (and Windows grants them only with a
// privilege); links are followed by the same code there and tested on Linux.
constexpr const char* kSinEnlaces = "no symbolic links in this build";
#endif

// One input text for PonerValorIni, the exact text expected back, and a name printed when they
// differ.
struct Caso {
  const char* nombre;
  std::string antes;
  std::string despues;
};

// Tests PonerValorIni as a pure text transform, with no file involved. A new line and a new
// section take the line ends the text already uses (CRLF, or LF in the LF cases). An empty text,
// or one without a line end, gets CRLF.
TEST(ArchivoDeEstado, SetsTheKeyAndKeepsEverythingElse) {
  const Caso casos[] = {
      {"empty file", "", "[Transformadores]\r\nTransformado=1\r\n"},
      {"other section, CRLF", "[General]\r\nA=1\r\n", "[General]\r\nA=1\r\n[Transformadores]\r\nTransformado=1\r\n"},
      {"other section, LF", "[General]\nA=1\n", "[General]\nA=1\n[Transformadores]\nTransformado=1\n"},
      {"no final line end", "[General]\r\nA=1", "[General]\r\nA=1\r\n[Transformadores]\r\nTransformado=1\r\n"},
      {"key replaced", "[Transformadores]\r\nTransformado=-1\r\n", "[Transformadores]\r\nTransformado=1\r\n"},
      {"names ignore case, spacing kept elsewhere",
       "; c\r\n[ TRANSFORMADORES ]\r\n  transformado = 0 \r\nZ=9\r\n",
       "; c\r\n[ TRANSFORMADORES ]\r\nTransformado=1\r\nZ=9\r\n"},
      {"key added after the section's last line, before the blank and the next section",
       "[Transformadores]\r\nOtro=2\r\n\r\n[Ventanas]\r\nTransformado=5\r\n",
       "[Transformadores]\r\nOtro=2\r\nTransformado=1\r\n\r\n[Ventanas]\r\nTransformado=5\r\n"},
      {"key added to an empty last section without line end", "[A]\r\nx=1\r\n[Transformadores]",
       "[A]\r\nx=1\r\n[Transformadores]\r\nTransformado=1\r\n"},
      {"commented key is no key", "[Transformadores]\r\n;Transformado=7\r\n",
       "[Transformadores]\r\n;Transformado=7\r\nTransformado=1\r\n"},
      {"first of two sections wins", "[Transformadores]\nX=1\n[Transformadores]\nTransformado=3\n",
       "[Transformadores]\nX=1\nTransformado=1\n[Transformadores]\nTransformado=3\n"},
      {"similar names are other keys", "[Transformadores]\nTransformados=3\nTransformado2=4\n",
       "[Transformadores]\nTransformados=3\nTransformado2=4\nTransformado=1\n"},
      {"UTF-8 mark kept", "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n",
       "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n"},
      {"bytes of other lines untouched", "[\xC1rbol]\r\nn\xF1=\xE9\t \r\n",
       "[\xC1rbol]\r\nn\xF1=\xE9\t \r\n[Transformadores]\r\nTransformado=1\r\n"},
  };
  // The whole output is compared byte by byte, so a changed byte anywhere, even in other lines,
  // fails the case.
  for (const Caso& caso : casos) {
    EXPECT_EQ(PonerValorIni(caso.antes, "Transformadores", "Transformado", "1"), caso.despues) << caso.nombre;
  }
}

// EscribirEstado writes the value as decimal text: -1 gives "Transformado=-1". The second call
// changes that line rather than adding another.
TEST(ArchivoDeEstado, CreatesTheFileAndRewritesItInPlace) {
  TempFolder carpeta;
  const fs::path ini = carpeta / "Mirvane.ini";
  EscribirEstado(ini, -1);
  EXPECT_EQ(ReadBytes(ini), "[Transformadores]\r\nTransformado=-1\r\n");
  EscribirEstado(ini, 1);
  EXPECT_EQ(ReadBytes(ini), "[Transformadores]\r\nTransformado=1\r\n");
  // A single entry means no temporary or backup file is left beside Mirvane.ini.
  EXPECT_EQ(std::distance(fs::directory_iterator(carpeta.Path()), fs::directory_iterator()), 1);
}

TEST(ArchivoDeEstado, FailedWriteNamesTheFileAndLeavesItAsItWas) {
  TempFolder carpeta;
  const fs::path ini = carpeta / "Mirvane.ini";
  WriteBytes(ini, "[General]\r\nA=1\r\n");
  {
    // While `falla` is in scope, every Rename the code attempts fails. The predicate also gets a
    // text, which it ignores here.
    pontexa::platform::faults::Scoped falla(
        [](pontexa::platform::faults::Operation op, const std::string&) {
          return op == pontexa::platform::faults::Operation::Rename;
        });
    try {
      EscribirEstado(ini, 1);
      // Reached only if EscribirEstado returned without throwing, which means the rename was never
      // attempted.
      FAIL();
    } catch (const pontexa::Error& e) {
      EXPECT_NE(std::string(e.what()).find(ini.string()), std::string::npos) << e.what();
    }
  }
  // The file still has its old bytes and nothing is left beside it, so a failed rename changes
  // nothing.
  EXPECT_EQ(ReadBytes(ini), "[General]\r\nA=1\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(carpeta.Path()), fs::directory_iterator()), 1);
}

// A program folder as Windows installs it: the user may write Mirvane.ini but
// not create files beside it. The tests run as a user the permissions bind.
class EstadoSinPermisos : public ::testing::Test {
 protected:
  // kAbierta lets anyone create files. kCerrada lets everyone read and enter but nobody write, so
  // nothing can be created, removed or renamed there. kEscribible and kSoloLectura are the file
  // modes.
  static constexpr fs::perms kAbierta = fs::perms::all;  // anyone may create files
  static constexpr fs::perms kCerrada =
      fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
      fs::perms::others_read | fs::perms::others_exec;
  static constexpr fs::perms kEscribible = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  static constexpr fs::perms kSoloLectura = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // Open to everyone's reading, so the common user reaches what is inside.
  static constexpr fs::perms kRecorrible = kCerrada | fs::perms::owner_write;

  // Runs before each test. The owner keeps write access so the test can still make its folders
  // inside.
  void SetUp() override { fs::permissions(raiz.Path(), kRecorrible); }

  fs::path Carpeta(const char* nombre) const {
    const fs::path carpeta = raiz / nombre;
    fs::create_directory(carpeta);
    return carpeta;
  }
  // The bytes are written before the mode is set, since a read-only file could not be written
  // afterwards.
  static void Archivo(const fs::path& ruta, fs::perms permisos) {
    WriteBytes(ruta, kAntes);
    fs::permissions(ruta, permisos);
  }
  static std::size_t Entradas(const fs::path& carpeta) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(carpeta), fs::directory_iterator()));
  }

  static constexpr const char* kAntes = "; Mirvane\r\n[General]\r\nRuta=C:\\QORDA\r\n[Transformadores]\r\nTransformado=0\r\n";
  static constexpr const char* kDespues = "; Mirvane\r\n[General]\r\nRuta=C:\\QORDA\r\n[Transformadores]\r\nTransformado=1\r\n";
  TempFolder raiz;
};

TEST_F(EstadoSinPermisos, AWritableFileInAFolderThatIsNotIsRewrittenInPlace) {
  const fs::path programa = Carpeta("programa");
  const fs::path ini = programa / "Mirvane.ini";
  Archivo(ini, kEscribible);
  // The folder is closed only after the file exists, because making the file needed write access
  // to it.
  fs::permissions(programa, kCerrada);
  // ComoUsuarioComun runs the lambda as a user the permissions bind. `omitido` gives a reason to
  // skip, and `fallo` holds the error message, empty when the write succeeded.
  const ResultadoComun r = ComoUsuarioComun([&] { EscribirEstado(ini, 1); });
  if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
  EXPECT_EQ(r.fallo, "");
  EXPECT_EQ(ReadBytes(ini), kDespues);
  EXPECT_EQ(Entradas(programa), 1u);
  // Only the permission bits are compared: a rewrite in place must keep the file's mode.
  EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, kEscribible);
}

TEST_F(EstadoSinPermisos, AFailedRewriteInPlaceLeavesTheOldBytes) {
  const fs::path programa = Carpeta("programa");
  const fs::path ini = programa / "Mirvane.ini";
  Archivo(ini, kEscribible);
  fs::permissions(programa, kCerrada);
  using pontexa::platform::faults::Operation;
  // Each of Open, Write and Sync fails in turn. The closed folder leaves writing into the file
  // itself as the only way, and each failure must still leave kAntes whole.
  for (const Operation falla : {Operation::Open, Operation::Write, Operation::Sync}) {
    const ResultadoComun r = ComoUsuarioComun([&] {
      pontexa::platform::faults::Scoped fallo([falla](Operation op, const std::string&) { return op == falla; });
      EscribirEstado(ini, 1);
    });
    if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
    EXPECT_NE(r.fallo.find(pontexa::platform::Quoted(ini)), std::string::npos) << r.fallo;
    // The cast prints which operation failed when the bytes differ.
    EXPECT_EQ(ReadBytes(ini), kAntes) << static_cast<int>(falla);
    EXPECT_EQ(Entradas(programa), 1u);
  }
}

// Refused as the atomic replacement refuses it, wherever the file is.
TEST_F(EstadoSinPermisos, AReadOnlyFileIsRefusedAndKept) {
  // The file is tried in an open and in a closed folder, each new, with its own name. Either way
  // the refusal must say "solo lectura" and name the file.
  for (const fs::perms carpeta : {kAbierta, kCerrada}) {
    const fs::path programa = Carpeta(carpeta == kAbierta ? "abierta" : "cerrada");
    const fs::path ini = programa / "Mirvane.ini";
    Archivo(ini, kSoloLectura);
    fs::permissions(programa, carpeta);
    const ResultadoComun r = ComoUsuarioComun([&] { EscribirEstado(ini, 1); });
    if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
    EXPECT_NE(r.fallo.find("solo lectura"), std::string::npos) << r.fallo;
    EXPECT_NE(r.fallo.find(pontexa::platform::Quoted(ini)), std::string::npos) << r.fallo;
    EXPECT_EQ(ReadBytes(ini), kAntes);
    EXPECT_EQ(Entradas(programa), 1u);
  }
}

TEST_F(EstadoSinPermisos, NoFileInAFolderThatTakesNoneIsAClearFailure) {
  const fs::path programa = Carpeta("programa");
  fs::permissions(programa, kCerrada);
  const ResultadoComun r = ComoUsuarioComun([&] { EscribirEstado(programa / "Mirvane.ini", 1); });
  if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
  // The whole message is compared, including the system's reason in parentheses.
  EXPECT_EQ(r.fallo, "No se puede guardar " + pontexa::platform::Quoted(programa / "Mirvane.ini") +
                         ": no se puede crear un archivo nuevo en su carpeta (Permiso denegado)");
  // Zero entries: the failed attempt leaves nothing in the folder.
  EXPECT_EQ(Entradas(programa), 0u);
}

// Mirvane.ini as a link to the settings elsewhere: the link stays, its
// target gets the status, atomically where the target's folder allows.
TEST_F(EstadoSinPermisos, ALinkKeepsPointingAtItsUpdatedTarget) {
#ifdef _WIN32
  GTEST_SKIP() << kSinEnlaces;
#endif
  // The cases are an absolute and a relative link to a target in an open folder, and a relative
  // link to a target in a closed folder.
  struct Caso {
    const char* nombre;
    fs::perms carpetaDestino;
    bool relativo;
  };
  const Caso casos[] = {{"writable target folder, absolute link", kAbierta, false},
                        {"writable target folder, relative link", kAbierta, true},
                        {"target folder not writable", kCerrada, true}};
  for (const Caso& caso : casos) {
    // Each case gets its own folder, so no case sees another's files.
    TempFolder otra;
    fs::permissions(otra.Path(), kRecorrible);
    const fs::path programa = otra / "programa";
    const fs::path datos = otra / "datos";
    fs::create_directory(programa);
    fs::create_directory(datos);
    const fs::path destino = datos / "Mirvane.ini";
    Archivo(destino, kEscribible);
    const fs::path enlace = programa / "Mirvane.ini";
    // The relative target is read from the link's folder, programa, so "../datos/Mirvane.ini"
    // reaches datos.
    fs::create_symlink(caso.relativo ? fs::path("../datos/Mirvane.ini") : destino, enlace);
    // programa is closed in every case, so nothing can replace the link there. The link must stay
    // as it is.
    fs::permissions(programa, kCerrada);
    // In the third case datos is closed too, so the target must be rewritten in place.
    fs::permissions(datos, caso.carpetaDestino);

    const ResultadoComun r = ComoUsuarioComun([&] { EscribirEstado(enlace, 1); });
    if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
    EXPECT_EQ(r.fallo, "") << caso.nombre;
    EXPECT_TRUE(fs::is_symlink(enlace)) << caso.nombre;
    EXPECT_EQ(ReadBytes(destino), kDespues) << caso.nombre;
    // One entry in each folder: the update leaves no temporary file beside the target and none
    // beside the link.
    EXPECT_EQ(Entradas(datos), 1u) << caso.nombre;
    EXPECT_EQ(Entradas(programa), 1u) << caso.nombre;
  }
}

TEST(ArchivoDeEstado, ADanglingLinkGetsItsTargetMade) {
#ifdef _WIN32
  GTEST_SKIP() << kSinEnlaces;
#endif
  TempFolder carpeta;
  const fs::path enlace = carpeta / "Mirvane.ini";
  // The link is made before its target's folder, and estado.ini never exists before the write, so
  // the link dangles until EscribirEstado runs.
  fs::create_symlink("config/estado.ini", enlace);
  fs::create_directory(carpeta / "config");
  EscribirEstado(enlace, -1);
  EXPECT_TRUE(fs::is_symlink(enlace));
  // The target named by the link is created, and the link is not replaced by a plain file.
  EXPECT_EQ(ReadBytes(carpeta / "config" / "estado.ini"), "[Transformadores]\r\nTransformado=-1\r\n");
}

TEST(ArchivoDeEstado, LinksThatLoopAreAClearFailure) {
#ifdef _WIN32
  GTEST_SKIP() << kSinEnlaces;
#endif
  TempFolder carpeta;
  const fs::path enlace = carpeta / "Mirvane.ini";
  // Mirvane.ini and Otro.ini name each other, so following either one loops.
  fs::create_symlink("Otro.ini", enlace);
  fs::create_symlink("Mirvane.ini", carpeta / "Otro.ini");
  try {
    EscribirEstado(enlace, 1);
    FAIL() << "no failure";
  } catch (const pontexa::Error& e) {
    // The message names the link as it was given, followed by the system's text for too many
    // symbolic links.
    EXPECT_EQ(std::string(e.what()), "No se puede guardar " + pontexa::platform::Quoted(enlace) +
                                         ": Hay demasiados enlaces simbólicos en la ruta");
  }
  EXPECT_TRUE(fs::is_symlink(enlace));
  // Two entries: both links remain, and the failure creates nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(carpeta.Path()), fs::directory_iterator()), 2);
}

}  // namespace
