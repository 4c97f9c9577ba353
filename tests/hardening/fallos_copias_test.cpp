// Faults in the copy a transfer keeps and in `deshacer`: every file
// operation of theirs fails in turn. A fault before the commit point stops
// the run with a clear message, the tables and the SAGA file as they were and
// no entry left half made; a fault after it leaves the transfer done and an
// entry that still holds what was replaced.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "tables/table_replacement.h"
#include "tables/transfer_lock.h"
#include "transferencia/copias.h"
#include "transferencia/deshacer.h"
#include "transferencia/transferencia.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using platform::faults::Operation;
using transferencia::Direccion;

using Archivos = std::map<std::string, std::string>;

Archivos Toma(const fs::path& carpeta) {
  Archivos archivos;
  std::error_code error;
  for (fs::recursive_directory_iterator it(carpeta, error), fin; !error && it != fin; it.increment(error)) {
    // The lock, and what a switch's cleanup could not remove (the next run does).
    if (!it->is_regular_file() || it->path().filename() == tables::kTransferLockName ||
        platform::Utf8(it->path().filename()).starts_with(".")) {
      continue;
    }
    archivos[platform::Utf8(it->path().lexically_relative(carpeta))] = ReadBytes(it->path());
  }
  return archivos;
}

void Pon(const fs::path& carpeta, const Archivos& archivos) {
  fs::remove_all(carpeta);
  fs::create_directories(carpeta);
  for (const auto& [nombre, bytes] : archivos) {
    fs::create_directories((carpeta / platform::PathFromUtf8(nombre)).parent_path());
    WriteBytes(carpeta / platform::PathFromUtf8(nombre), bytes);
  }
}

bool Dentro(const std::string& ruta, const fs::path& carpeta) {
  const std::string prefijo = platform::Utf8(carpeta);
  return ruta.compare(0, prefijo.size(), prefijo) == 0;
}

class FallosCopias : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(carpeta_);
    fs::copy_file(SourceDir() / "ejemplos/saga/instituto.xml", saga_);
    Transferir(Direccion::Exportar);
    for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
      fs::copy_file(SourceDir() / "ejemplos/qorda" / tabla, carpeta_ / tabla, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(almacen_);
  }

  transferencia::Resultado Transferir(Direccion direccion) {
    return transferencia::Transferir(
        {.direccion = direccion, .archivo = saga_, .carpeta = carpeta_, .ajustes = {','}, .copias = almacen_});
  }
  transferencia::ResultadoDeshacer Deshacer() { return transferencia::Deshacer({.copias = almacen_}); }

  struct Estado {
    Archivos tablas, almacen;
    std::string saga;
    bool operator==(const Estado&) const = default;
  };
  Estado Ahora() const { return {Toma(carpeta_), Toma(almacen_), ReadBytes(saga_)}; }
  void Vuelve(const Estado& estado) {
    Pon(carpeta_, estado.tablas);
    Pon(almacen_, estado.almacen);
    WriteBytes(saga_, estado.saga);
  }

  // Runs `correr` from `inicial` with the k-th operation on a path of
  // `vigiladas` failing, for k = 1, 2, ... until a run meets no fault. Each
  // run is judged by `juzgar(fallo, mensaje)`; returns how many were made.
  template <typename Correr, typename Juzgar>
  int Matriz(const Estado& inicial, const std::vector<fs::path>& vigiladas, Correr correr, Juzgar juzgar) {
    for (int k = 1;; ++k) {
      Vuelve(inicial);
      int vistas = 0;
      std::string cual;
      std::string mensaje;
      bool lanzo = false;
      {
        const platform::faults::Scoped falla([&](Operation operacion, const std::string& ruta) {
          bool vigilada = false;
          for (const fs::path& v : vigiladas) vigilada |= Dentro(ruta, v);
          if (!vigilada || ++vistas != k) return false;
          cual = std::to_string(static_cast<int>(operacion)) + " " + ruta;
          return true;
        });
        try {
          correr();
        } catch (const pontexa::Error& error) {
          lanzo = true;
          mensaje = error.what();
        }
      }
      if (vistas < k) {
        EXPECT_FALSE(lanzo) << mensaje;
        return k;
      }
      SCOPED_TRACE("fallo " + std::to_string(k) + ": " + cual + " -> " + (lanzo ? mensaje : "(terminó)"));
      juzgar(lanzo, mensaje);
      if (::testing::Test::HasFatalFailure() || k > 400) return k;
    }
  }

  TempFolder temp_;
  fs::path carpeta_ = temp_ / "QORDA";
  fs::path saga_ = temp_ / "instituto.xml";
  fs::path almacen_ = temp_ / "copias";
};

TEST_F(FallosCopias, EveryFaultOfTheCopyKeepsTheOldStateOrACompleteEntry) {
  const Estado inicio = Ahora();
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    Vuelve(inicio);
    const Estado antes = Ahora();
    Vuelve(antes);
    Transferir(direccion);
    const Estado limpio = Ahora();
    const int casos = Matriz(antes, {almacen_}, [&] { Transferir(direccion); }, [&](bool lanzo, const std::string& mensaje) {
      const Estado ahora = Ahora();
      if (lanzo) {
        // Stopped before the commit point: nothing else changed.
        EXPECT_EQ(mensaje.rfind("No se puede guardar la copia de lo que se va a sustituir en " +
                                    platform::Quoted(almacen_) + ": ", 0), 0u) << mensaje;
        EXPECT_TRUE(ahora.tablas == antes.tablas && ahora.saga == antes.saga);
        EXPECT_TRUE(transferencia::LeerCopias(almacen_).empty());
        return;
      }
      // Done: the new state, and an entry whose kept files are the old ones.
      EXPECT_TRUE(ahora.tablas == limpio.tablas && ahora.saga == limpio.saga);
      const std::vector<transferencia::Entrada> entradas = transferencia::LeerCopias(almacen_);
      ASSERT_EQ(entradas.size(), 1u);
      ASSERT_TRUE(entradas[0].registro) << entradas[0].problema;
      for (const transferencia::ArchivoCopiado& archivo : entradas[0].registro->archivos) {
        if (!archivo.existia) continue;
        const std::string guardado = ReadBytes(entradas[0].carpeta / platform::PathFromUtf8(archivo.copia));
        EXPECT_EQ(guardado, archivo.tabla.empty() ? antes.saga : antes.tablas.at(archivo.tabla + ".DBF"));
      }
    });
    EXPECT_GT(casos, 10);
  }
}

// Undoing an export and an import with every operation failing in turn:
// the folder or the file as before the undo, or (after the next run's
// recovery) as the undo makes it with the undo's own entry kept; never a mix.
TEST_F(FallosCopias, EveryFaultOfAnUndoKeepsOneWholeStateAndItsCopy) {
  const Estado inicio = Ahora();
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    SCOPED_TRACE(direccion == Direccion::Exportar ? "exportar" : "importar");
    Vuelve(inicio);
    const Estado original = Ahora();
    Transferir(direccion);
    const Estado antes = Ahora();
    Deshacer();
    const Estado deshecho = Ahora();
    ASSERT_TRUE(deshecho.tablas == original.tablas && deshecho.saga == original.saga);
    const std::size_t entradasAntes = transferencia::LeerCopias(almacen_).size() - 1;

    const int casos = Matriz(antes, {almacen_, carpeta_, temp_.Path()}, [&] { Deshacer(); },
                             [&](bool lanzo, const std::string& mensaje) {
      EXPECT_FALSE(mensaje.empty() && lanzo);
      if (fs::exists(carpeta_ / "PONTEXA.DIARIO")) tables::RecoverInterruptedReplacement(carpeta_);
      const Estado ahora = Ahora();
      const std::size_t entradas = transferencia::LeerCopias(almacen_).size();
      if (ahora.tablas == antes.tablas && ahora.saga == antes.saga) {
        EXPECT_TRUE(lanzo);
        EXPECT_EQ(entradas, entradasAntes);
      } else {
        EXPECT_TRUE(ahora.tablas == original.tablas && ahora.saga == original.saga) << "a mix";
        EXPECT_EQ(entradas, entradasAntes + 1) << "what the undo replaced is kept";
      }
    });
    EXPECT_GT(casos, 10);
  }
}

}  // namespace
}  // namespace pontexa::test_support
