// The help on Linux as it really opens: the means found on PATH and the
// program started, against stand-ins for the desktop's programs (a small
// program that notes its arguments, linked under their names).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include "app/ayuda.h"
#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using pontexa::platform::Utf8;
using pontexa::test_support::ReadBytes;
using pontexa::test_support::ScopedEnv;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;

namespace {

// programas are the only names placed on PATH. tipoHtml is the scripted xdg-mime answer, where an
// empty answer means no HTML application. pagina says whether the chosen program receives
// index.htm or the .chm file.
struct Escritorio {
  const char* nombre;
  std::vector<const char*> programas;  // all there is on PATH
  const char* tipoHtml;                // what xdg-mime names for text/html
  const char* abre;                    // the program that must start
  bool pagina;                         // with the page, else with the .chm
};

class AyudaEnLinux : public ::testing::TestWithParam<Escritorio> {
 protected:
  void SetUp() override {
    fs::create_directories(bin_);
    // The same recorder program is linked under every name, so the name it was started by shows
    // which program the help chose.
    for (const char* programa : GetParam().programas) fs::create_symlink(PONTEXA_REGISTRAR, bin_ / programa);
    WriteBytes(bin_ / "xdg-mime.salida", GetParam().tipoHtml);
    WriteBytes(chm_, "ITSF");
    fs::create_directories(pagina_.parent_path());
    WriteBytes(pagina_, "<html></html>");
  }
  // Asks and waits until the expected program has noted its arguments.
  std::string Pedir(const std::function<void()>& peticion) {
    std::error_code error;
    const fs::path llamada = bin_ / (std::string(GetParam().abre) + ".llamada");
    // The old record is removed so the wait sees only this request. The error_code overload means
    // a missing file is not an error.
    fs::remove(llamada, error);
    peticion();
    // After 10 seconds the test gives up and returns a marker, which fails the comparison with a
    // readable message.
    if (!QTest::qWaitFor([&] { return fs::exists(llamada); }, 10000)) return "(no ha arrancado)";
    return ReadBytes(llamada);
  }

  TempFolder carpeta_;
  fs::path bin_ = carpeta_ / "bin";
  fs::path chm_ = carpeta_ / "SAGA.chm";
  fs::path pagina_ = carpeta_ / "ayuda" / "index.htm";
  // PATH holds only bin_ and BROWSER is unset, so programs and settings of the machine running the
  // tests play no part.
  ScopedEnv path_{"PATH", Utf8(bin_)};
  ScopedEnv navegador_{"BROWSER", std::nullopt};
};

TEST_P(AyudaEnLinux, F1AndTheContentsStartTheRightProgramWithTheRightFile) {
  AyudaHtml ayuda(chm_, MediosDelSistema, AbrirEnElSistema);
  // The recorder notes the argument followed by a newline.
  const std::string esperado = Utf8(GetParam().pagina ? pagina_ : chm_) + "\n";
  EXPECT_EQ(Pedir([&] { ayuda.Tema(1); }), esperado);
  EXPECT_EQ(Pedir([&] { ayuda.Contenido(); }), esperado);
  // Only the expected program may have started. None of the other candidates may leave a record.
  for (const char* otro : {"xdg-open", "xchm", "kchmviewer"}) {
    if (std::string(otro) != GetParam().abre) {
      EXPECT_FALSE(fs::exists(bin_ / (std::string(otro) + ".llamada"))) << otro;
    }
  }
}

// xdg-open opens the page only if xdg-mime names an HTML application or x-www-browser exists.
// Otherwise a .chm viewer gets the .chm file, even when x-www-browser is present without xdg-open.
INSTANTIATE_TEST_SUITE_P(
    Escritorios, AyudaEnLinux,
    ::testing::Values(
        Escritorio{"NavegadorDelEscritorio", {"xdg-open", "xdg-mime", "xchm"}, "firefox-esr.desktop\n", "xdg-open", true},
        Escritorio{"NavegadorDeDebian", {"xdg-open", "x-www-browser", "xchm"}, "", "xdg-open", true},
        Escritorio{"SinNavegador", {"xdg-open", "xdg-mime", "xchm"}, "", "xchm", false},
        Escritorio{"SinXdgOpen", {"x-www-browser", "kchmviewer"}, "", "kchmviewer", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// With an empty PATH nothing can show the help, so Tema throws a pontexa::Error that names the
// page's path.
TEST(AyudaEnLinuxSinProgramas, SaysWhatToInstallAndWhereThePagesAre) {
  TempFolder carpeta;
  ScopedEnv path("PATH", Utf8(carpeta / "bin"));
  ScopedEnv navegador("BROWSER", std::nullopt);
  WriteBytes(carpeta / "SAGA.chm", "ITSF");
  fs::create_directories(carpeta / "ayuda");
  WriteBytes(carpeta / "ayuda" / "index.htm", "<html></html>");
  AyudaHtml ayuda(carpeta / "SAGA.chm", MediosDelSistema, AbrirEnElSistema);
  try {
    ayuda.Tema(1);
    FAIL() << "no error";
  } catch (const pontexa::Error& e) {
    EXPECT_EQ(std::string(e.what()), "No hay ningún programa que muestre la ayuda: instale un navegador. La ayuda está en '" +
                                         Utf8(carpeta / "ayuda" / "index.htm") + "'");
  }
}

}  // namespace
