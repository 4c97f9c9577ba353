// What a school had comes back: pontexa-cli keeps a copy of what each
// transfer replaces, lists them (historial) and puts them back (deshacer),
// byte for byte, refusing when a file changed since unless told to force it.
// The same cases run under Wine with the Windows build.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "ejecutar_cli.h"
#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "tables/transfer_lock.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using pontexa::test_support::Citado;
using pontexa::test_support::Ejecutar;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::Salida;
using pontexa::test_support::UltimaLinea;
using pontexa::test_support::WriteBytes;

using Archivos = std::map<std::string, std::string>;

// The names whose bytes differ, rather than megabytes of tables.
::testing::AssertionResult Iguales(const Archivos& a, const Archivos& b) {
  std::string distintos;
  for (const auto& [nombre, bytes] : a) {
    if (!b.count(nombre)) distintos += " " + nombre + " (solo antes)";
    else if (b.at(nombre) != bytes) distintos += " " + nombre;
  }
  for (const auto& [nombre, bytes] : b) {
    if (!a.count(nombre)) distintos += " " + nombre + " (solo después)";
  }
  if (distintos.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "distintos:" << distintos;
}

class CopiasCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(carpeta);
    fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/saga/instituto.xml", saga);
    Exportar();
    // Mirvane's work: the days and hours typed in, the timetable solved.
    for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
      fs::copy_file(pontexa::test_support::SourceDir() / "ejemplos/qorda" / tabla, carpeta / tabla,
                    fs::copy_options::overwrite_existing);
    }
  }

  Salida Cli(const std::string& argumentos) const { return Ejecutar(tmp, argumentos); }
  void Exportar() const {
    const Salida r = Cli("exportar " + Citado(saga) + " --carpeta " + Citado(carpeta));
    ASSERT_EQ(r.codigo, 0) << r.err;
  }
  void Importar() const {
    const Salida r = Cli("importar " + Citado(saga) + " --carpeta " + Citado(carpeta));
    ASSERT_EQ(r.codigo, 0) << r.err;
  }
  // The exchange folder, name and bytes; the transfers' lock aside.
  Archivos Tablas() const {
    Archivos tablas;
    for (const auto& entrada : fs::directory_iterator(carpeta)) {
      if (entrada.path().filename() == pontexa::tables::kTransferLockName) continue;
      tablas[pontexa::platform::Utf8(entrada.path().filename())] = ReadBytes(entrada.path());
    }
    return tablas;
  }
  // The newest entry of the store.
  fs::path UltimaEntrada() const {
    fs::path entrada;
    for (const auto& e : fs::directory_iterator(almacen)) entrada = std::max(entrada, e.path());
    return entrada;
  }
  std::size_t Guardadas() const {
    std::size_t n = 0;
    std::error_code error;
    for (fs::directory_iterator it(almacen, error), fin; !error && it != fin; it.increment(error)) ++n;
    return n;
  }

  pontexa::test_support::TempFolder tmp;
  fs::path carpeta = tmp / "qorda";
  fs::path saga = tmp / "instituto.xml";
  // This test's own store, whatever else the program's other cases did.
  const pontexa::test_support::ScopedEnv xdg{"XDG_DATA_HOME", pontexa::platform::Utf8(tmp / "datos")};
  const pontexa::test_support::ScopedEnv local{"LOCALAPPDATA", pontexa::platform::Utf8(tmp / "datos")};
#ifdef _WIN32
  fs::path almacen = tmp / "datos" / "Pontexa" / "copias";
#else
  fs::path almacen = tmp / "datos" / "pontexa" / "copias";
#endif
};

// Exporting again empties DIASHORAST; deshacer gives Mirvane's filled one
// back with the other five, and a table that did not exist goes again.
TEST_F(CopiasCliTest, AnExportUndoneGivesTheOldSixTablesByteForByteAndTwiceTheNewOnes) {
  fs::remove(carpeta / "AULAT.DBF");
  const Archivos antes = Tablas();
  Exportar();
  const Archivos nuevas = Tablas();
  ASSERT_NE(nuevas.at("DIASHORAST.DBF"), antes.at("DIASHORAST.DBF"));
  ASSERT_TRUE(nuevas.count("AULAT.DBF"));

  const Salida deshecha = Cli("deshacer");
  ASSERT_EQ(deshecha.codigo, 0) << deshecha.err;
  EXPECT_EQ(deshecha.err, "");
  EXPECT_EQ(UltimaLinea(deshecha.out), "Proceso finalizado");
  EXPECT_THAT(deshecha.out, HasSubstr("Quitado (no existía antes): " + pontexa::platform::Quoted(
                                          fs::absolute(carpeta / "AULAT.DBF").lexically_normal())));
  EXPECT_TRUE(Iguales(Tablas(), antes));

  // The undo was recorded with its own copy: undone, the new tables return.
  const Salida rehecha = Cli("deshacer 1");
  ASSERT_EQ(rehecha.codigo, 0) << rehecha.err;
  EXPECT_TRUE(Iguales(Tablas(), nuevas));
}

TEST_F(CopiasCliTest, AnImportUndoneGivesTheOldSagaFileByteForByteAndTwiceTheNewOne) {
  const std::string antes = ReadBytes(saga);
  Importar();
  const std::string nuevo = ReadBytes(saga);
  ASSERT_NE(nuevo, antes);
  const Archivos tablas = Tablas();

  const Salida deshecha = Cli("deshacer");
  ASSERT_EQ(deshecha.codigo, 0) << deshecha.err;
  EXPECT_EQ(ReadBytes(saga), antes);
  EXPECT_TRUE(Iguales(Tablas(), tablas));
  ASSERT_EQ(Cli("deshacer").codigo, 0);
  EXPECT_EQ(ReadBytes(saga), nuevo);
  // An older transfer by its number: the export of SetUp, two undos back.
  ASSERT_EQ(Cli("deshacer 3").codigo, 0);
  EXPECT_EQ(ReadBytes(saga), antes);
}

// Mirvane saved DIASHORAST after the export: undoing it would lose that
// work, so it is refused, naming the table, and nothing moves.
TEST_F(CopiasCliTest, AFileChangedAfterTheTransferIsRefusedUnlessForced) {
  const Archivos antes = Tablas();
  Exportar();
  WriteBytes(carpeta / "DIASHORAST.DBF", ReadBytes(pontexa::test_support::SourceDir() / "ejemplos/qorda/DIASHORAST.DBF"));
  const Archivos cambiadas = Tablas();
  const std::size_t guardadas = Guardadas();

  const Salida rehusada = Cli("deshacer");
  EXPECT_EQ(rehusada.codigo, 1);
  EXPECT_EQ(rehusada.out, "");
  EXPECT_THAT(rehusada.err, StartsWith("No se deshace la transferencia número 1: después de ella ha cambiado " +
                                       pontexa::platform::Quoted(fs::absolute(carpeta / "DIASHORAST.DBF").lexically_normal()) +
                                       ". "));
  EXPECT_THAT(rehusada.err, HasSubstr("--forzar"));
  EXPECT_TRUE(Iguales(Tablas(), cambiadas));
  EXPECT_EQ(Guardadas(), guardadas);

  const Salida forzada = Cli("deshacer --forzar");
  ASSERT_EQ(forzada.codigo, 0) << forzada.err;
  EXPECT_TRUE(Iguales(Tablas(), antes));
  // What the forced undo replaced (Mirvane's save) is kept too.
  ASSERT_EQ(Cli("deshacer").codigo, 0);
  EXPECT_TRUE(Iguales(Tablas(), cambiadas));
}

TEST_F(CopiasCliTest, ASagaFileChangedAfterTheImportIsRefused) {
  Importar();
  WriteBytes(saga, ReadBytes(saga) + "\n");
  const std::string cambiado = ReadBytes(saga);
  const Salida rehusada = Cli("deshacer");
  EXPECT_EQ(rehusada.codigo, 1);
  EXPECT_THAT(rehusada.err, HasSubstr("ha cambiado " + pontexa::platform::Quoted(fs::absolute(saga).lexically_normal())));
  EXPECT_EQ(ReadBytes(saga), cambiado);
}

TEST_F(CopiasCliTest, HistorialListsTheNewestFirstAndShowsOneWithItsWarnings) {
  Importar();
  const Salida lista = Cli("historial");
  ASSERT_EQ(lista.codigo, 0) << lista.err;
  const std::size_t importacion = lista.out.find("  1  "), exportacion = lista.out.find("  2  ");
  ASSERT_NE(importacion, std::string::npos) << lista.out;
  ASSERT_NE(exportacion, std::string::npos) << lista.out;
  EXPECT_THAT(lista.out.substr(importacion, exportacion - importacion), HasSubstr("importar  correcto"));
  EXPECT_THAT(lista.out.substr(exportacion), HasSubstr("exportar  correcto, 24 avisos"));
  EXPECT_THAT(lista.out, HasSubstr(pontexa::platform::Quoted(fs::absolute(saga).lexically_normal())));

  const Salida una = Cli("historial 2");
  ASSERT_EQ(una.codigo, 0) << una.err;
  EXPECT_THAT(una.out, HasSubstr("Dirección: exportar"));
  // The count the list gives, over the same Spanish headings as the
  // dialog's final message and --avisos, never the kinds' identifiers.
  EXPECT_THAT(una.out, HasSubstr("Avisos (24):\n  Códigos cambiados para que no se repitan (16):\n"));
  EXPECT_THAT(una.out, Not(HasSubstr("codigo_cambiado")));
  EXPECT_THAT(una.out, HasSubstr("  DIASHORAST "));
  EXPECT_THAT(una.out, HasSubstr("pontexa-cli deshacer 2"));

  for (const std::string orden : {"historial --formato json", "historial 2 --formato json", "historial 1 --formato=json"}) {
    const Salida json = Cli(orden);
    ASSERT_EQ(json.codigo, 0) << orden << json.err;
    EXPECT_TRUE(nlohmann::json::accept(json.out)) << orden << "\n" << json.out;
  }
  const nlohmann::json dos = nlohmann::json::parse(Cli("historial 2 --formato json").out);
  // As many as the list says: the warnings and the codes changed.
  EXPECT_EQ(dos["avisos"], 24);
  EXPECT_EQ(dos["informe"]["avisos"]["total"], 8);
  EXPECT_EQ(dos["informe"]["codigos_cambiados"]["total"], 16);
}

// What a technician checks by hand: the index's SHA-256 is sha256sum's.
TEST_F(CopiasCliTest, TheHashesAreThoseSha256sumGives) {
  const std::optional<fs::path> sha256sum = pontexa::test_support::FindProgram("sha256sum");
  if (!sha256sum) GTEST_SKIP() << "sha256sum is not installed";
  Exportar();
  fs::path entrada;
  for (const auto& e : fs::directory_iterator(almacen)) entrada = std::max(entrada, e.path());
  const auto r = pontexa::test_support::RunProcess(
      {pontexa::platform::Utf8(*sha256sum), pontexa::platform::Utf8(entrada / "antes" / "DIASHORAST.DBF")});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_THAT(ReadBytes(entrada / "indice.txt"), HasSubstr("\t1\t3080\t" + r.out.substr(0, 64) + "\t1\t"));
}

TEST_F(CopiasCliTest, WrongUseAndMissingTransfers) {
  struct Caso {
    const char* orden;
    int codigo;
    const char* error;
  };
  for (const Caso& caso : std::initializer_list<Caso>{
           {"historial 0", 2, "'0' no es el número de una transferencia"},
           {"deshacer dos", 2, "'dos' no es el número de una transferencia"},
           {"historial 1 2", 2, "sobra '2'"},
           {"deshacer --formato json", 2, "--formato es para comprobar e historial"},
           {"historial --forzar", 2, "--forzar es para deshacer"},
           {"exportar a.xml --forzar", 2, "--forzar es para deshacer"},
           {"deshacer --carpeta q", 2, "--carpeta no es para deshacer"},
           {"historial 7", 1, "No hay ninguna transferencia número 7"},
           {"deshacer 7", 1, "No hay ninguna transferencia número 7"},
       }) {
    const Salida r = Cli(caso.orden);
    EXPECT_EQ(r.codigo, caso.codigo) << caso.orden;
    EXPECT_THAT(r.err, HasSubstr(caso.error)) << caso.orden;
  }
}

// A damaged entry is listed with its reason; undoing it is refused.
TEST_F(CopiasCliTest, ADamagedEntryIsReportedNeverTrusted) {
  Exportar();
  fs::path entrada;
  for (const auto& e : fs::directory_iterator(almacen)) entrada = std::max(entrada, e.path());
  WriteBytes(entrada / "antes" / "PROFT.DBF", "otra cosa");
  const Archivos tablas = Tablas();
  const Salida r = Cli("deshacer --forzar");
  EXPECT_EQ(r.codigo, 1);
  EXPECT_THAT(r.err, HasSubstr("está dañada"));
  EXPECT_THAT(r.err, HasSubstr("PROFT.DBF"));
  EXPECT_TRUE(Iguales(Tablas(), tablas));

  WriteBytes(entrada / "indice.txt", "basura");
  const Salida lista = Cli("historial");
  EXPECT_EQ(lista.codigo, 0);
  EXPECT_THAT(lista.out, HasSubstr("  1  copia dañada"));
  EXPECT_EQ(Cli("historial 1").codigo, 1);
}

// An index that no longer names all six tables would undo five and leave
// the sixth new: the entry is damaged, and nothing moves.
TEST_F(CopiasCliTest, AnIndexMissingATableIsRefusedNotHalfUndone) {
  Exportar();
  const fs::path entrada = UltimaEntrada();
  std::string indice = ReadBytes(entrada / "indice.txt");
  const std::size_t linea = indice.find("sustituido\tASIGT\t");
  ASSERT_NE(linea, std::string::npos);
  indice.erase(linea, indice.find('\n', linea) + 1 - linea);
  WriteBytes(entrada / "indice.txt", indice);
  const Archivos tablas = Tablas();
  const Salida r = Cli("deshacer --forzar");
  EXPECT_EQ(r.codigo, 1);
  EXPECT_THAT(r.err, HasSubstr("está dañada"));
  EXPECT_THAT(r.err, HasSubstr("ASIGT"));
  EXPECT_THAT(r.err, HasSubstr("No se ha cambiado nada."));
  EXPECT_TRUE(Iguales(Tablas(), tablas));
  // Listed as damaged too, so that nobody is offered its undo.
  const Salida lista = Cli("historial");
  EXPECT_THAT(lista.out, HasSubstr("copia dañada"));
  EXPECT_THAT(lista.out, HasSubstr("no nombra la tabla ASIGT"));
}

// An index edited to send the SAGA file's copy to another file: only the
// file its own transfer replaced, by its name, from a kept SAGA document,
// is ever restored, forced or not.
TEST_F(CopiasCliTest, AnIndexNamingAnotherFileNeverRestoresOverIt) {
  Importar();
  const fs::path entrada = UltimaEntrada();
  const fs::path otro = tmp / "notas.txt";
  WriteBytes(otro, "las notas de la secretaria");
  // Paths as the index writes them: a backslash doubled.
  const auto escrito = [](const fs::path& ruta) {
    std::string texto;
    for (const char c : pontexa::platform::Utf8(ruta)) texto += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return texto;
  };
  const std::string ruta = escrito(fs::absolute(saga).lexically_normal());
  const auto cambia = [&](std::string indice, const std::string& de, const std::string& a) {
    for (std::size_t en = indice.find(de); en != std::string::npos; en = indice.find(de, en + a.size()))
      indice.replace(en, de.size(), a);
    return indice;
  };
  const std::string original = ReadBytes(entrada / "indice.txt");
  struct Caso {
    const char* que;
    std::string indice;
  };
  const Caso casos[] = {
      {"the replaced file's path only", cambia(original, "\t" + ruta + "\t", "\t" + escrito(otro) + "\t")},
      {"the SAGA file's path everywhere", cambia(original, ruta, escrito(otro))},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    ASSERT_NE(caso.indice, original);
    WriteBytes(entrada / "indice.txt", caso.indice);
    const Salida r = Cli("deshacer --forzar");
    EXPECT_EQ(r.codigo, 1) << r.out;
    EXPECT_THAT(r.err, HasSubstr("está dañada"));
    EXPECT_EQ(ReadBytes(otro), "las notas de la secretaria");
    EXPECT_THAT(Cli("historial").out, HasSubstr("copia dañada"));
  }
  // A kept file that is no SAGA document is refused too.
  WriteBytes(entrada / "indice.txt", original);
  const Salida bien = Cli("historial 1");
  ASSERT_EQ(bien.codigo, 0) << bien.err;
}

#ifndef _WIN32
// Linux allows ':' and '\\' in a name: the SAGA file so named is kept under
// its own name, listed whole, and its import undone like any other.
TEST_F(CopiasCliTest, AnImportOfASagaFileNamedWithAColonOrABackslashIsUndone) {
  const fs::path rara = tmp / "saga 12:30 de a\\b.xml";
  fs::copy_file(saga, rara);
  const std::string antes = ReadBytes(rara);
  const Salida importada = Cli("importar " + Citado(rara) + " --carpeta " + Citado(carpeta));
  ASSERT_EQ(importada.codigo, 0) << importada.err;
  ASSERT_NE(ReadBytes(rara), antes);
  EXPECT_THAT(Cli("historial").out, Not(HasSubstr("dañada")));
  const Salida deshecha = Cli("deshacer");
  ASSERT_EQ(deshecha.codigo, 0) << deshecha.err;
  EXPECT_EQ(ReadBytes(rara), antes);
}
#endif

#ifndef _WIN32
// A folder whose name is no UTF-8 (Linux allows any byte): historial's JSON
// stays JSON, as the dry run's does.
TEST_F(CopiasCliTest, HistorialsJsonStaysJsonWhateverBytesAPathHolds) {
  const fs::path rara = tmp / "q\xf1o";
  fs::create_directory(rara);
  for (const auto& tabla : fs::directory_iterator(carpeta)) fs::copy_file(tabla.path(), rara / tabla.path().filename());
  const Salida exportada = Cli("exportar " + Citado(saga) + " --carpeta " + Citado(rara));
  ASSERT_EQ(exportada.codigo, 0) << exportada.err;
  for (const std::string orden : {"historial --formato json", "historial 1 --formato json"}) {
    const Salida json = Cli(orden);
    ASSERT_EQ(json.codigo, 0) << orden;
    EXPECT_TRUE(nlohmann::json::accept(json.out)) << orden;
  }
  const Salida comprobar = Cli("comprobar exportar " + Citado(saga) + " --carpeta " + Citado(rara / "no") +
                               " --formato json");
  EXPECT_TRUE(nlohmann::json::accept(comprobar.out));
}

// What stands in the store's place is said, never "no transfers": a file,
// a link that leads nowhere; the transfer that would keep a copy there
// refuses with the same words, changing nothing.
TEST_F(CopiasCliTest, AStoreThatCannotBeUsedIsSaid) {
  fs::remove_all(almacen);
  struct Caso {
    const char* que;
    std::function<void()> pon;
    const char* dice;
  };
  const Caso casos[] = {
      {"a file", [&] { WriteBytes(almacen, "no es una carpeta"); }, "no es una carpeta"},
      {"a dangling link", [&] { fs::create_symlink(tmp / "ninguna-parte", almacen); },
       "enlace simbólico que no lleva a ninguna parte"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    fs::remove(almacen);
    caso.pon();
    const Salida lista = Cli("historial");
    EXPECT_EQ(lista.codigo, 1);
    EXPECT_THAT(lista.err, HasSubstr(caso.dice));
    const Archivos tablas = Tablas();
    const Salida exportada = Cli("exportar " + Citado(saga) + " --carpeta " + Citado(carpeta));
    EXPECT_EQ(exportada.codigo, 1);
    EXPECT_THAT(exportada.err, HasSubstr(caso.dice));
    EXPECT_THAT(exportada.err, HasSubstr("No se ha cambiado nada."));
    EXPECT_TRUE(Iguales(Tablas(), tablas));
  }
}
#endif

// Every path historial prints leads to the file it names, with the system's
// own separators: pasted into Windows' copy, a mixed one went elsewhere.
TEST_F(CopiasCliTest, PrintedPathsUseTheSystemsSeparators) {
  Exportar();
  const Salida una = Cli("historial 1");
  ASSERT_EQ(una.codigo, 0) << una.err;
  const fs::path entrada = UltimaEntrada();
  for (const char* tabla : {"ASIGNOMT.DBF", "DIASHORAST.DBF"}) {
    const std::string guardado = pontexa::platform::Quoted(entrada / "antes" / tabla);
    EXPECT_THAT(una.out, HasSubstr("guardado en " + guardado)) << una.out;
  }
#ifdef _WIN32
  std::istringstream lineas(una.out);
  for (std::string linea; std::getline(lineas, linea);) {
    if (linea.find("guardado en") != std::string::npos) EXPECT_EQ(linea.find('/'), std::string::npos) << linea;
  }
#endif
}

}  // namespace
