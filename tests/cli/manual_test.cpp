// The manual page pontexa-cli.1: groff renders it without a warning, and it
// names every order and option that the program's own help shows.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>

#include "ejecutar_cli.h"
#include "platform/utf8_path.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace pontexa::test_support {
namespace {

const std::filesystem::path kPagina = SourceDir() / "cli" / "pontexa-cli.1";

TEST(PaginaDeManual, GroffLasCompone_SinAvisos) {
  const std::optional<std::filesystem::path> groff = FindProgram("groff");
  if (!groff) GTEST_SKIP() << "groff is not installed";
  // The command line's page and the dialog's, which the package installs.
  for (const std::filesystem::path& pagina : {kPagina, SourceDir() / "packaging" / "linux" / "pontexa.1"}) {
    const ProcessResult groffDice = RunProcess({platform::Utf8(*groff), "-man", "-ww", "-z", platform::Utf8(pagina)});
    ASSERT_EQ(groffDice.exitCode, 0) << platform::Utf8(pagina);
    EXPECT_EQ(groffDice.err, "") << platform::Utf8(pagina);
  }
}

TEST(PaginaDeManual, NombraCadaOpcionDeLaAyudaDelPrograma) {
  TempFolder tmp;
  const Salida ayuda = Ejecutar(tmp, "--help");
  ASSERT_EQ(ayuda.codigo, 0);
  std::string pagina = ReadBytes(kPagina);
  // In roff a literal hyphen is written "\-".
  pagina = std::regex_replace(pagina, std::regex(R"(\\-)"), "-");
  std::set<std::string> nombres;
  const std::regex opcion(R"(--[a-z]+|\b(exportar|importar|comprobar)\b)");
  for (auto it = std::sregex_iterator(ayuda.out.begin(), ayuda.out.end(), opcion); it != std::sregex_iterator(); ++it)
    nombres.insert(it->str());
  ASSERT_FALSE(nombres.empty());
  for (const std::string& nombre : nombres) EXPECT_NE(pagina.find(nombre), std::string::npos) << nombre;
}

}  // namespace
}  // namespace pontexa::test_support
