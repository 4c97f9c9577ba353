// The dry run of the export makes the same six tables in memory only: it
// needs no folder of its own (not even the system's temporary one) and
// touches nothing, and it counts what the real export writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/exportador.h"
#include "saga/document.h"
#include "support/environment.h"
#include "support/sin_servicio.h"
#include "support/temp_folder.h"
#include "tablas_leidas.h"

namespace pontexa::exportacion {
namespace {

namespace fs = std::filesystem;

class Oyente final : public Observador {
 public:
  void Avisar(Aviso aviso) override { avisos.push_back(std::string(aviso.tipo)); }
  bool Fallar(Aviso error) override {
    errores.push_back(error.Mensaje());
    return true;
  }
  std::vector<std::string> avisos, errores;
};

TEST(Comprobacion, SinCarpetaTemporalNoEscribeNadaYCuentaLoQueLaExportacionEscribe) {
  test_support::TempFolder tmp;
  const saga::Document documento =
      saga::Document::Load(test_support::SourceDir() / "ejemplos/saga/instituto.xml", saga::kReadOnly);
  fs::create_directory(tmp / "otra");
  const ResumenExportacion real = test_support::Exportar(documento, tmp / "otra", {','});
  // The system's temporary folder is gone: a dry run must not need it.
  const fs::path sinTemporal = tmp / "no-existe";
  test_support::ScopedEnv tmpdir("TMPDIR", sinTemporal.string());
  test_support::ScopedEnv tmpWindows("TMP", sinTemporal.string());
  test_support::ScopedEnv tempWindows("TEMP", sinTemporal.string());
  const auto antes = prueba::Contenido(tmp.Path());

  Oyente oyente;
  const ResumenExportacion comprobada = ComprobarExportacion(documento, {','}, oyente);

  EXPECT_THAT(oyente.errores, ::testing::IsEmpty());
  EXPECT_EQ(prueba::Contenido(tmp.Path()), antes);
  EXPECT_FALSE(fs::exists(sinTemporal));
  EXPECT_EQ(comprobada.registros, real.registros);
  EXPECT_EQ(comprobada.registros.size(), 6u);
}

}  // namespace
}  // namespace pontexa::exportacion
