// Every test program keeps the copies its transfers make in a folder of its
// own, removed at its end: no test writes into the home of whoever runs the
// tests. Each case runs as a process of its own (CTest), so each case gets a
// fresh store; the programs a test starts inherit the variables.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/utf8_path.h"
#include "support/copias_aparte.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace pontexa::test_support {
namespace {

std::unique_ptr<TempFolder> gDatos;

class CopiasAparte final : public ::testing::Environment {
 public:
  void SetUp() override {
    gDatos = std::make_unique<TempFolder>();
    const std::string datos = platform::Utf8(gDatos->Path());
    SetEnv("XDG_DATA_HOME", datos);
    SetEnv("LOCALAPPDATA", datos);
    // Open to every user: a permission test runs its transfer as another
    // user (usuario_comun.h), whose copy goes here too.
    const std::filesystem::path almacen = AlmacenDeLaPrueba();
    std::filesystem::create_directories(almacen);
    for (std::filesystem::path carpeta = almacen; carpeta != gDatos->Path().parent_path(); carpeta = carpeta.parent_path()) {
      std::filesystem::permissions(carpeta, std::filesystem::perms::all, std::filesystem::perm_options::add);
    }
  }
  void TearDown() override { gDatos.reset(); }
};

[[maybe_unused]] ::testing::Environment* const kCopiasAparte =
    ::testing::AddGlobalTestEnvironment(new CopiasAparte);

}  // namespace

std::filesystem::path AlmacenDeLaPrueba() {
#ifdef _WIN32
  return gDatos->Path() / "Pontexa" / "copias";
#else
  return gDatos->Path() / "pontexa" / "copias";
#endif
}

}  // namespace pontexa::test_support
