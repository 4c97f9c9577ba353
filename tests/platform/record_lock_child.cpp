#include "record_lock_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace pontexa::platform::testing {
namespace {

// lockf takes a classic POSIX record lock (F_SETLK), as wineserver does.
constexpr const char* kScript =
    "import fcntl, os, sys\n"
    "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)\n"
    "try:\n"
    "    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]), 0)\n"
    "    print('locked', flush=True)\n"
    "except OSError:\n"
    "    print('busy', flush=True)\n"
    "sys.stdin.read()\n";

void Reap(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

RecordLockChild::RecordLockChild(const std::filesystem::path& file, std::uint64_t offset) {
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    throw std::runtime_error("pipe failed");
  }
  const std::string where = std::to_string(offset);
  std::vector<std::string> argv{"/usr/bin/python3", "-c", kScript, file.string(), where};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  toChild_ = toChild[1];
  if (pid_ < 0) {
    ::close(fromChild[0]);
    ::close(toChild_);
    throw std::runtime_error("fork failed");
  }
  // Its answer, or the end of its output; bounded, never a guessed delay.
  std::string answer;
  pollfd ready{fromChild[0], POLLIN, 0};
  while (answer.find('\n') == std::string::npos && ::poll(&ready, 1, 30000) > 0) {
    char buffer[64];
    const ssize_t got = ::read(fromChild[0], buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fromChild[0]);
  if (answer != "locked\n" && answer != "busy\n") {
    ::close(toChild_);
    Reap(pid_);
    throw std::runtime_error("the record-lock child said '" + answer + "'");
  }
  locked_ = answer == "locked\n";
}

RecordLockChild::~RecordLockChild() {
  ::close(toChild_);  // end of its input: it lets go and ends
  Reap(pid_);
}

}  // namespace pontexa::platform::testing
