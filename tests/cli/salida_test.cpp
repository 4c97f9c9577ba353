// What pontexa-cli says about itself, and a run whose output is lost.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ejecutar_cli.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using pontexa::test_support::Ejecutar;
using pontexa::test_support::Salida;

TEST(SalidaCli, VersionFromTheProject) {
  pontexa::test_support::TempFolder tmp;
  const Salida salida = Ejecutar(tmp, "--version");
  EXPECT_EQ(salida.codigo, 0);
  EXPECT_EQ(salida.out, "pontexa-cli " PONTEXA_VERSION "\n");
  EXPECT_EQ(salida.err, "");
}

TEST(SalidaCli, HelpAndUsageWriteSpanishWithItsAccents) {
  pontexa::test_support::TempFolder tmp;
  const Salida ayuda = Ejecutar(tmp, "--help");
  EXPECT_EQ(ayuda.codigo, 0);
  for (const char* palabra : {"(vacía)", "sección", "--version", "versión"}) {
    EXPECT_THAT(ayuda.out, HasSubstr(palabra));
  }
  EXPECT_THAT(Ejecutar(tmp, "exportar a.xml --rapido").err, HasSubstr("opción desconocida: --rapido"));
}

#if !defined(_WIN32)
// Runs pontexa-cli with `argumentos` and standard output on /dev/full, a
// device every write to which fails; returns the exit code and what went to
// stderr.
Salida SinSitioParaLaSalida(const std::vector<std::string>& argumentos) {
  std::vector<std::string> orden = {PONTEXA_CLI};
  orden.insert(orden.end(), argumentos.begin(), argumentos.end());
  pontexa::test_support::ProcessOptions opciones;
  opciones.outputFile = "/dev/full";
  const pontexa::test_support::ProcessResult resultado = pontexa::test_support::RunProcess(orden, opciones);
  Salida salida;
  salida.codigo = resultado.timedOut ? -1 : resultado.exitCode;
  salida.err = resultado.err;
  return salida;
}

TEST(SalidaCli, AnOutputThatCannotBeWrittenIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no hay /dev/full";
  pontexa::test_support::TempFolder tmp;
  fs::create_directory(tmp / "qorda");
  const fs::path instituto = pontexa::test_support::SourceDir() / "ejemplos/saga/instituto.xml";
  for (const std::vector<std::string>& argumentos :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
        std::vector<std::string>{"exportar", instituto.string(), "--carpeta", (tmp / "qorda").string()}}) {
    const Salida salida = SinSitioParaLaSalida(argumentos);
    EXPECT_EQ(salida.codigo, 1) << argumentos[0];
    EXPECT_THAT(salida.err, HasSubstr("pontexa-cli: no se puede escribir la salida: ")) << argumentos[0];
  }
  EXPECT_EQ(SinSitioParaLaSalida({"--version"}).err,
            "pontexa-cli: no se puede escribir la salida: No queda espacio en el disco\n");
}
#endif

}  // namespace
