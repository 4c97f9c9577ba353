// Every refusal of a real transfer says, last, what matters most to a
// school: "No se ha cambiado nada." once, and only when it is so; "No existe
// archivo" stays the dialog's exact text; a switch that failed and could not
// be undone, having changed tables, says what happened instead.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "centro_resuelto.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "tables/transfer_lock.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;
using transferencia::Peticion;
using Operation = platform::faults::Operation;

constexpr std::string_view kNadaCambiado = "No se ha cambiado nada.";

std::size_t Veces(const std::string& texto, std::string_view parte) {
  std::size_t veces = 0;
  for (std::size_t en = texto.find(parte); en != std::string::npos; en = texto.find(parte, en + 1)) ++veces;
  return veces;
}

// The files that differ between two takes of a folder.
std::string Diferencias(const std::map<std::string, std::string>& antes, const std::map<std::string, std::string>& ahora) {
  std::string lista;
  for (const auto& [nombre, bytes] : antes) {
    if (!ahora.count(nombre) || ahora.at(nombre) != bytes) lista += nombre + " ";
  }
  for (const auto& [nombre, bytes] : ahora) {
    if (!antes.count(nombre)) lista += "+" + nombre + " ";
  }
  return lista;
}

// The folder and the SAGA file put back as they were taken.
void Restaurar(const CentroResuelto& centro, const std::map<std::string, std::string>& tablas, const std::string& saga) {
  for (const auto& [nombre, bytes] : centro.Tablas()) {
    if (!tablas.count(nombre)) fs::remove_all(centro.Carpeta() / platform::PathFromUtf8(nombre));
  }
  for (const auto& [nombre, bytes] : tablas) WriteBytes(centro.Carpeta() / platform::PathFromUtf8(nombre), bytes);
  WriteBytes(centro.Saga(), saga);
}

// The real run's message; empty when it went through.
std::string Rechazo(const Peticion& peticion) {
  try {
    transferencia::Transferir(peticion);
  } catch (const pontexa::Error& error) {
    return error.what();
  }
  return {};
}

struct Caso {
  const char* nombre;
  // Spoils the school, or the request, of a good transfer.
  std::function<void(const CentroResuelto&, Peticion&)> estropear;
  // How the message starts, given the request.
  std::function<std::string(const Peticion&)> empieza;
};

std::string Citado(const fs::path& ruta) { return platform::Quoted(ruta); }

const Caso kCasos[] = {
    // The sample school's file cut in half, as a copy to a stick pulled out
    // too soon leaves it.
    {"ArchivoCortadoAlCopiarlo",
     [](const CentroResuelto& c, Peticion&) {
       const std::string entero = ReadBytes(c.Saga());
       WriteBytes(c.Saga(), entero.substr(0, entero.size() / 2));
     },
     [](const Peticion& p) {
       return "El archivo " + Citado(p.archivo) +
              " está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido en la línea ";
     }},
    {"ArchivoConUnAtributoCortado",
     [](const CentroResuelto& c, Peticion&) { WriteBytes(c.Saga(), "<document>\n<subjects>\n<subject id=\"A1"); },
     [](const Peticion& p) {
       return "El archivo " + Citado(p.archivo) +
              " está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido en la línea 3, columna ";
     }},
    {"OtroArchivoXml",
     [](const CentroResuelto& c, Peticion& p) {
       p.archivo = c / "fonts.conf";
       WriteBytes(p.archivo, "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n");
     },
     [](const Peticion& p) {
       return "El archivo " + Citado(p.archivo) +
              " no es un archivo de intercambio de SAGA, sino otro tipo de archivo XML ('fontconfig'): elija el "
              "archivo que exportó SAGA. No se ha cambiado nada.";
     }},
    {"CarpetaQueNoExiste", [](const CentroResuelto& c, Peticion& p) { p.carpeta = c / "NO-EXISTE"; },
     [](const Peticion& p) {
       return "No existe la carpeta de intercambio " + Citado(p.carpeta) + ". No se ha cambiado nada.";
     }},
    // Its own words say it already: once.
    {"CopiaImposible",
     [](const CentroResuelto& c, Peticion& p) {
       WriteBytes(c / "ocupado", "un archivo donde iría la carpeta");
       p.copias = c / "ocupado" / "copias";
     },
     [](const Peticion& p) { return "No se puede guardar la copia de lo que se va a sustituir en " + Citado(p.copias); }},
};

class Rechazos : public ::testing::TestWithParam<Caso> {};

TEST_P(Rechazos, EndWithNothingChangedOnceAndChangeNothing) {
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    const CentroResuelto centro;
    Peticion peticion = centro.Pedir(direccion);
    GetParam().estropear(centro, peticion);
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());

    const std::string mensaje = Rechazo(peticion);
    EXPECT_EQ(mensaje.rfind(GetParam().empieza(peticion), 0), 0u) << mensaje;
    EXPECT_TRUE(mensaje.ends_with(kNadaCambiado)) << mensaje;
    EXPECT_EQ(Veces(mensaje, "se ha cambiado"), 1u) << mensaje;
    EXPECT_EQ(centro.Tablas(), tablas);
    EXPECT_EQ(ReadBytes(centro.Saga()), saga);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, Rechazos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(SinCambios, NoExisteArchivoStaysTheDialogsExactText) {
  const CentroResuelto centro;
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    Peticion peticion = centro.Pedir(direccion);
    peticion.archivo = centro / "no-esta.xml";
    EXPECT_THROW(
        {
          try {
            transferencia::Transferir(peticion);
          } catch (const transferencia::NoExisteArchivo& error) {
            EXPECT_STREQ(error.what(), "No existe archivo");
            throw;
          }
        },
        transferencia::NoExisteArchivo);
  }
}

TEST(SinCambios, AnotherTransferHoldingTheFolderIsARefusalToo) {
  const CentroResuelto centro;
  const tables::TransferLock otra =
      tables::TransferLock::ForExchangeFolder(centro.Carpeta(), tables::TransferLock::Use::Write);
  Peticion peticion = centro.Pedir(Direccion::Exportar);
  peticion.espera.total = std::chrono::milliseconds(0);
  const std::string mensaje = Rechazo(peticion);
  EXPECT_EQ(mensaje.rfind("Otra transferencia de Pontexa está usando la carpeta", 0), 0u) << mensaje;
  EXPECT_TRUE(mensaje.ends_with(kNadaCambiado)) << mensaje;
}

// Every file operation on the school's files (the SAGA file, its save, the
// exchange folder) failing in turn: whatever the run met, the folder and the
// file are as they were, and the message says so, once.
TEST(SinCambios, EveryFailingFileOperationIsToldAsNothingChanged) {
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    const CentroResuelto centro;
    const auto tablas = centro.Tablas();
    const std::string saga = ReadBytes(centro.Saga());
    // The school's folder: the SAGA file, the files its save makes beside
    // it, and the exchange folder.
    const std::string escuela = platform::Utf8(centro.Saga().parent_path());
    const auto vigilada = [&](const std::string& ruta) { return ruta.rfind(escuela, 0) == 0; };
    int fallos = 0;
    for (int k = 1; k < 400; ++k) {
      // As before every run: a fault the run can do without lets it finish.
      Restaurar(centro, tablas, saga);
      int vistas = 0;
      std::string mensaje;
      {
        const platform::faults::Scoped falla(
            [&](Operation, const std::string& ruta) { return vigilada(ruta) && ++vistas == k; });
        mensaje = Rechazo(centro.Pedir(direccion));
      }
      if (vistas < k) break;  // the k-th never came: every operation has failed once
      if (mensaje.empty()) continue;  // a failure the run can do without
      ++fallos;
      SCOPED_TRACE("fallo " + std::to_string(k) + ": " + mensaje);
      EXPECT_TRUE(mensaje.ends_with(kNadaCambiado));
      EXPECT_EQ(Veces(mensaje, kNadaCambiado), 1u);
      if (centro.Tablas() != tablas || ReadBytes(centro.Saga()) != saga) {
        ADD_FAILURE() << "changed: " << Diferencias(tablas, centro.Tablas());
        return;
      }
    }
    EXPECT_GT(fallos, 3);
  }
}

// The switch fails at a table, and putting the old ones back fails too: the
// folder is left half switched (the next transfer finishes it), and the
// message tells that, never that nothing changed.
TEST(SinCambios, ASwitchLeftHalfDoneDoesNotClaimNothingChanged) {
  const CentroResuelto centro;
  const auto tablas = centro.Tablas();
  const std::string primera = platform::Utf8(centro.Carpeta() / "ASIGT.DBF");
  std::string mensaje;
  {
    // From the switch's rename onto ASIGT on, every rename fails.
    bool cortado = false;
    const platform::faults::Scoped falla([&](Operation operacion, const std::string& ruta) {
      if (operacion != Operation::Rename) return false;
      cortado |= ruta == primera;
      return cortado;
    });
    mensaje = Rechazo(centro.Pedir(Direccion::Exportar));
  }
  ASSERT_FALSE(mensaje.empty());
  EXPECT_NE(mensaje.find("quedó a medias"), std::string::npos) << mensaje;
  EXPECT_EQ(mensaje.find("se ha cambiado nada"), std::string::npos) << mensaje;
  EXPECT_NE(centro.Tablas(), tablas) << "the case needs a folder left changed";
}

}  // namespace
}  // namespace pontexa::test_support
