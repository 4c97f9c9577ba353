// pontexa-cli: the export and the import without a window, for scripts.

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/programa.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/system_errors.h"

using namespace pontexa;

namespace {

// A run whose output was lost has failed, whatever it did: scripts read that
// output. Said on stderr when stderr still works.
int Finish(int code) {
  // A write that failed earlier (at an endl) left its reason in errno.
  int outputError = std::cout.good() ? 0 : errno;
  if (outputError == 0) {
    errno = 0;
    std::cout.flush();
    std::fflush(stdout);
    outputError = errno;
  }
  const bool outputWritten = std::cout.good() && !std::ferror(stdout);
  if (!outputWritten) {
    std::cerr << "pontexa-cli: no se puede escribir la salida: "
              << platform::ErrnoText(outputError != 0 ? outputError : EIO) << '\n';
  }
  std::cerr.flush();
  const bool errorsWritten = std::cerr.good() && std::fflush(stderr) == 0 && !std::ferror(stderr);
  return outputWritten && errorsWritten ? code : (code == cli::kSalidaCorrecta ? cli::kSalidaFallo : code);
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Output();
  return Finish(cli::EjecutarPontexaCli(platform::CommandLineArguments(argc, argv), std::cout, std::cerr));
}
