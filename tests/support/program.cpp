/*
 * Starts a program with posix_spawn, with standard input from /dev/null and standard output and
 * error sent to one file in a scratch folder. It then waits on a process descriptor until the
 * program ends or the limit passes. Reap collects the child in both cases, so exitCode is set only
 * when the program ended in time. The file is read once the child is gone, and the scratch folder
 * is removed when RunProgram returns. SystemProgram checks three fixed folders, in order, for an
 * executable file.
 */
#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/temp_folder.h"

extern char** environ;

namespace pontexa::test_support {
namespace {

// Blocks until the child is collected, retrying on EINTR. An exit gives its code, a signal gives
// 128 plus its number (SIGKILL, 9, gives 137), and any other status gives -1.
int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for the child's end as an event on its process descriptor, at most
// until the limit. True when it ended.
bool WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  const int descriptor = ::pidfd_open(pid, 0);
  if (descriptor < 0) throw std::runtime_error("pidfd_open failed");
  pollfd watch{descriptor, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int ready = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on each pass, so a retry after EINTR does not restart the whole
    // limit; a deadline already passed becomes a zero timeout.
    ready = ::poll(&watch, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (ready >= 0 || errno != EINTR) break;
  }
  ::close(descriptor);
  return ready > 0;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  if (argv.empty()) throw std::invalid_argument("RunProgram: no program");
  TempFolder scratch;
  const std::string output = (scratch / "salida.txt").string();
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Runs after the open of descriptor 1, so standard error shares that open file and its offset.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);

  ProgramResult result;
  if (WaitForEnd(pid, limit)) {
    result.exitCode = Reap(pid);
  } else {
    ::kill(pid, SIGKILL);
    Reap(pid);
  }
  result.output = ReadBytes(output);
  return result;
}

std::optional<std::filesystem::path> SystemProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace pontexa::test_support
