// Preloaded into pontexa-cli by the tests (LD_PRELOAD), never linked into it:
// stands between the program and the C library's rename and copy_file_range to stage
// what a file system does, or to act at one step of the table switch (see
// interpuesta.h). Nothing here allocates; it may run at any moment of the
// program.

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whether `path` names a file called `name`, in any folder.
bool Names(const char* path, const char* name) {
  if (path == nullptr || name == nullptr || *name == '\0') return false;
  const std::size_t length = std::strlen(path), wanted = std::strlen(name);
  if (length < wanted || std::strcmp(path + length - wanted, name) != 0) return false;
  return length == wanted || path[length - wanted - 1] == '/';
}

std::atomic<bool> gPaused{false};

// The first rename onto the file the test named is where the test acts: the
// process sends itself the signal the test asked for (as one from outside
// would come, to the whole process) and goes on; or it says so on standard
// output and waits for its standard input to end, so that the test can kill
// it right there.
void PauseIfAsked(const char* to) {
  if (!Names(to, std::getenv("PONTEXA_PRUEBA_PAUSA")) || gPaused.exchange(true)) return;
  if (const char* signal = std::getenv("PONTEXA_PRUEBA_SENAL")) {
    ::kill(::getpid(), std::atoi(signal));
    return;
  }
  static const char kSaid[] = "[pausa en el cambio]\n";
  while (::write(STDOUT_FILENO, kSaid, sizeof kSaid - 1) < 0 && errno == EINTR) {
  }
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

bool NoQuickCopy() {
  const char* value = std::getenv("PONTEXA_PRUEBA_SIN_COPIA_RAPIDA");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  const int saved = errno;
  PauseIfAsked(to);
  if (Names(to, std::getenv("PONTEXA_PRUEBA_FALLA"))) {
    errno = EIO;
    return -1;
  }
  errno = saved;
  return real(from, to);
}

// Where the kernel copies nothing between two files (an old kernel, a
// network share): the copy goes through the program's own buffer.
extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                                   unsigned int flags) {
  using CopyFileRange = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int);
  static const auto real = reinterpret_cast<CopyFileRange>(::dlsym(RTLD_NEXT, "copy_file_range"));
  if (NoQuickCopy()) {
    errno = ENOSYS;
    return -1;
  }
  return real(in, inOffset, out, outOffset, length, flags);
}
