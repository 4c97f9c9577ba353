// A file too large for the memory the process has: the message names it and
// its size, instead of "std::bad_alloc". Each case runs in a child process
// (a death test) whose address space is limited; the files are sparse, so
// they take no room on disk.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "centro_resuelto.h"
#include "intercambio/sin_memoria.h"
#include "transferencia/transferencia.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define PONTEXA_CON_SANITIZADOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PONTEXA_CON_SANITIZADOR 1
#endif
#endif

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using transferencia::Direccion;

constexpr std::uintmax_t kTresGigas = std::uintmax_t{3} << 30;

// Runs the transfer with the address space limited to what the process
// already has plus 512 MB; exits 0 after printing the error, 1 when none came.
[[noreturn]] void TransferirConPocaMemoria(const transferencia::Peticion& peticion) {
#if !defined(_WIN32)
  std::ifstream statm("/proc/self/statm");
  unsigned long long paginas = 0;
  statm >> paginas;
  const rlim_t limite = static_cast<rlim_t>(paginas) * 4096 + (rlim_t{512} << 20);
  const rlimit memoria{limite, limite};
  if (setrlimit(RLIMIT_AS, &memoria) != 0) std::_Exit(2);
#endif
  try {
    transferencia::Transferir(peticion);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    std::_Exit(0);
  }
  std::_Exit(1);
}

class SinMemoria : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "the address space is limited the POSIX way";
#elif defined(PONTEXA_CON_SANITIZADOR)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(SinMemoria, ASagaFileTooLargeIsNamedWithItsSize) {
  const CentroResuelto centro;
  fs::resize_file(centro.Saga(), kTresGigas);
  for (const Direccion direccion : {Direccion::Exportar, Direccion::Importar}) {
    EXPECT_EXIT(TransferirConPocaMemoria(centro.Pedir(direccion)), ::testing::ExitedWithCode(0),
                "^No hay memoria suficiente para leer el archivo de SAGA '[^']*instituto.xml' \\(3,0 GB\\)\\. "
                "No se ha cambiado nada\\.\n$");
  }
}

TEST_F(SinMemoria, ATableTooLargeIsNamedWithItsSize) {
  const CentroResuelto centro;
  fs::resize_file(centro.Carpeta() / "SOLUC.DBF", kTresGigas);
  EXPECT_EXIT(TransferirConPocaMemoria(centro.Pedir(Direccion::Importar)), ::testing::ExitedWithCode(0),
              "^No hay memoria suficiente para leer la tabla SOLUC '[^']*SOLUC.DBF' \\(3,0 GB\\)\\. No se ha cambiado "
              "nada\\.\n$");
}

TEST(TamanoLegible, WholeBytesThenOneDecimalWithAComma) {
  const struct {
    std::uintmax_t bytes;
    const char* texto;
  } casos[] = {{0, "0 bytes"},          {1, "1 byte"},           {1023, "1023 bytes"},
               {1024, "1,0 KB"},        {1536, "1,5 KB"},        {10 * 1024 * 1024 + 629146, "10,6 MB"},
               {kTresGigas, "3,0 GB"},  {(std::uintmax_t{5} << 40) / 2, "2,5 TB"}};
  for (const auto& caso : casos) EXPECT_EQ(intercambio::TamanoLegible(caso.bytes), caso.texto) << caso.bytes;
}

}  // namespace
}  // namespace pontexa::test_support
