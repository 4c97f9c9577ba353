// Which help opens, and with what: F1 (a topic by context number) and the
// button "F1 AYUDA" (the contents), for the means each system has: Windows'
// HTML Help; Wine, whose HTML Help shows blank pages, so the pages go to the
// browser; Linux, the browser before a CHM viewer. No toolkit: the choice is
// the same code on every system.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ayuda.h"
#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pontexa::app;
using pontexa::platform::Utf8;
using pontexa::test_support::TempFolder;
using pontexa::test_support::WriteBytes;
using Tipo = MedioDeAyuda::Tipo;

namespace {

const MedioDeAyuda kAyudaHtml{Tipo::VisorAyudaHtml, {}};
const MedioDeAyuda kShell{Tipo::Navegador, {}};
const MedioDeAyuda kXdgOpen{Tipo::Navegador, "/usr/bin/xdg-open"};
const MedioDeAyuda kXchm{Tipo::VisorChm, "/usr/bin/xchm"};

enum class Pide { Contenido, F1 };
enum class Abre { Chm, Pagina };

struct Caso {
  const char* nombre;
  std::vector<MedioDeAyuda> medios;
  bool conChm;
  bool conPaginas;
  Pide pide;
  MedioDeAyuda medio;
  Abre abre;
  std::optional<int> contexto;
};

class Eleccion : public ::testing::TestWithParam<Caso> {
 protected:
  void SetUp() override {
    if (GetParam().conChm) WriteBytes(chm_, "ITSF");
    if (GetParam().conPaginas) {
      fs::create_directories(carpeta_ / "ayuda");
      WriteBytes(carpeta_ / "ayuda" / "index.htm", "<html></html>");
    }
  }
  TempFolder carpeta_;
  fs::path chm_ = carpeta_ / "SAGA.chm";
};

TEST_P(Eleccion, EachRequestOpensTheRightTargetWithTheRightMeans) {
  const Caso& caso = GetParam();
  std::vector<AperturaDeAyuda> abiertas;
  AyudaHtml ayuda(
      chm_, [&] { return caso.medios; }, [&](const AperturaDeAyuda& a) { abiertas.push_back(a); });
  if (caso.pide == Pide::F1) {
    ayuda.Tema(1);
  } else {
    ayuda.Contenido();
  }
  const fs::path archivo = caso.abre == Abre::Chm ? chm_ : carpeta_ / "ayuda" / "index.htm";
  ASSERT_EQ(abiertas.size(), 1u);
  EXPECT_EQ(abiertas[0], (AperturaDeAyuda{caso.medio, archivo, caso.contexto}))
      << Utf8(abiertas[0].archivo) << " " << abiertas[0].contexto.value_or(-1);
}

const std::vector<MedioDeAyuda> kWindows = {kAyudaHtml};
const std::vector<MedioDeAyuda> kWine = {kShell, kAyudaHtml};
const std::vector<MedioDeAyuda> kLinux = {kXdgOpen, kXchm};

INSTANTIATE_TEST_SUITE_P(
    Sistemas, Eleccion,
    ::testing::Values(
        // Windows: HTML Help, at topic 1 for F1, at the contents for the button.
        Caso{"WindowsF1", kWindows, true, true, Pide::F1, kAyudaHtml, Abre::Chm, 1},
        Caso{"WindowsContenido", kWindows, true, true, Pide::Contenido, kAyudaHtml, Abre::Chm, std::nullopt},
        // Wine: the pages through the shell; HTML Help only where they are missing.
        Caso{"WineF1", kWine, true, true, Pide::F1, kShell, Abre::Pagina, std::nullopt},
        Caso{"WineContenido", kWine, true, true, Pide::Contenido, kShell, Abre::Pagina, std::nullopt},
        Caso{"WineSinPaginas", kWine, true, false, Pide::F1, kAyudaHtml, Abre::Chm, 1},
        // Linux: the browser first, the CHM viewer where there is no browser or no pages.
        Caso{"LinuxF1", kLinux, true, true, Pide::F1, kXdgOpen, Abre::Pagina, std::nullopt},
        Caso{"LinuxContenido", kLinux, true, true, Pide::Contenido, kXdgOpen, Abre::Pagina, std::nullopt},
        Caso{"LinuxSinNavegador", {kXchm}, true, true, Pide::F1, kXchm, Abre::Chm, std::nullopt},
        Caso{"LinuxSinPaginas", kLinux, true, false, Pide::Contenido, kXchm, Abre::Chm, std::nullopt},
        Caso{"LinuxSoloPaginas", kLinux, false, true, Pide::F1, kXdgOpen, Abre::Pagina, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct Fallo {
  const char* nombre;
  std::vector<MedioDeAyuda> medios;
  bool conChm;
  bool conPaginas;
  const char* texto;  // the message, %c the help file, %p the page
};

class SinAyuda : public ::testing::TestWithParam<Fallo> {};

TEST_P(SinAyuda, NothingOpensAndTheMessageSaysWhatIsMissing) {
  const Fallo& caso = GetParam();
  TempFolder carpeta;
  const fs::path chm = carpeta / "SAGA.chm";
  const fs::path pagina = carpeta / "ayuda" / "index.htm";
  if (caso.conChm) WriteBytes(chm, "ITSF");
  if (caso.conPaginas) {
    fs::create_directories(pagina.parent_path());
    WriteBytes(pagina, "<html></html>");
  }
  std::string esperado = caso.texto;
  for (const auto& [marca, ruta] : {std::pair{"%c", chm}, std::pair{"%p", pagina}}) {
    if (const auto en = esperado.find(marca); en != std::string::npos) esperado.replace(en, 2, "'" + Utf8(ruta) + "'");
  }
  int abiertas = 0;
  AyudaHtml ayuda(
      chm, [&] { return caso.medios; }, [&](const AperturaDeAyuda&) { ++abiertas; });
  for (const bool contenido : {true, false}) {
    try {
      contenido ? ayuda.Contenido() : ayuda.Tema(1);
      ADD_FAILURE() << "no error";
    } catch (const pontexa::Error& e) {
      EXPECT_EQ(e.what(), esperado);
    }
  }
  EXPECT_EQ(abiertas, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SinAyuda,
    ::testing::Values(
        Fallo{"NadaInstalado", kWindows, false, false, "No se encuentra el archivo de ayuda %c"},
        Fallo{"WindowsSinChm", kWindows, false, true, "No se encuentra el archivo de ayuda %c"},
        Fallo{"NavegadorSinPaginas", {kXdgOpen}, true, false, "No se encuentra la página de ayuda %p"},
        // Nothing to show it with (Wine without a browser underneath too):
        // where it is, whole, to open by hand.
        Fallo{"SinProgramas", {}, true, true,
              "No hay ningún programa que muestre la ayuda: instale un navegador. La ayuda está en %p"},
        Fallo{"SinProgramasNiPaginas", {}, true, false,
              "No hay ningún programa que muestre la ayuda: instale un navegador. La ayuda está en %c"},
        Fallo{"SinProgramasNiAyuda", {}, false, false, "No hay ningún programa que muestre la ayuda: instale un navegador"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Whatever stops the means the system has (no HTML Help installed, a browser
// that cannot start), the message says where the help is, in the system's
// words for a place, once.
struct FalloDelMedio {
  const char* nombre;
  std::vector<MedioDeAyuda> medios;
  bool nombraElLugar;  // the means' own message names the file already
};

class MedioQueFalla : public ::testing::TestWithParam<FalloDelMedio> {};

TEST_P(MedioQueFalla, TheMessageSaysWhereTheHelpIs) {
  TempFolder carpeta;
  const fs::path chm = carpeta / "SAGA.chm";
  WriteBytes(chm, "ITSF");
  fs::create_directories(carpeta / "ayuda");
  WriteBytes(carpeta / "ayuda" / "index.htm", "<html></html>");
  const auto lugar = [](const fs::path& p) { return "'" + Utf8(p) + "' (en Linux, '/x')"; };
  fs::path abierto;
  AyudaHtml ayuda(
      chm, [&] { return GetParam().medios; },
      [&](const AperturaDeAyuda& a) {
        abierto = a.archivo;
        throw pontexa::Error(GetParam().nombraElLugar ? "No se puede abrir la ayuda " + lugar(a.archivo)
                                                      : std::string("No está instalado el visor"));
      },
      lugar);
  try {
    ayuda.Tema(1);
    ADD_FAILURE() << "no error";
  } catch (const pontexa::Error& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().nombraElLugar
                                         ? "No se puede abrir la ayuda " + lugar(abierto)
                                         : "No está instalado el visor. La ayuda está en " + lugar(abierto));
  }
}

INSTANTIATE_TEST_SUITE_P(Medios, MedioQueFalla,
                         ::testing::Values(FalloDelMedio{"VisorQueNoHay", kWindows, false},
                                           FalloDelMedio{"NavegadorQueNoArranca", kWine, true},
                                           FalloDelMedio{"VisorChmQueNoArranca", {kXchm}, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The package installs the executables in bin/ and the help in share/pontexa/.
TEST(UbicacionDeLaAyuda, FoundBesideTheProgramElseInTheInstalledShare) {
  TempFolder carpeta;
  const fs::path junto = carpeta / "bin" / "SAGA.chm";
  const fs::path compartido = carpeta / "share" / "pontexa" / "SAGA.chm";
  EXPECT_EQ(UbicarAyuda(junto), junto);  // neither: named as the program looks for it
  fs::create_directories(compartido.parent_path());
  WriteBytes(compartido, "ITSF");
  EXPECT_EQ(UbicarAyuda(junto), compartido);
  fs::create_directories(junto.parent_path());
  WriteBytes(junto, "ITSF");
  EXPECT_EQ(UbicarAyuda(junto), junto);
}

TEST(UbicacionDeLaAyuda, InstalledShareBringsItsPagesAlong) {
  TempFolder carpeta;
  const fs::path compartido = carpeta / "share" / "pontexa";
  fs::create_directories(compartido / "ayuda");
  WriteBytes(compartido / "SAGA.chm", "ITSF");
  WriteBytes(compartido / "ayuda" / "index.htm", "<html></html>");
  std::vector<AperturaDeAyuda> abiertas;
  AyudaHtml ayuda(
      carpeta / "bin" / "SAGA.chm", [] { return std::vector{kXdgOpen}; },
      [&](const AperturaDeAyuda& a) { abiertas.push_back(a); });
  ayuda.Tema(1);
  ASSERT_EQ(abiertas.size(), 1u);
  EXPECT_EQ(abiertas[0].archivo, compartido / "ayuda" / "index.htm");
}

}  // namespace
