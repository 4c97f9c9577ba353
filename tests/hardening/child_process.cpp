#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Reap(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return DecodeStatus(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildLimits& limits,
                           const std::optional<fs::path>& output)
    : ChildProcess(ChildSetup{limits, std::nullopt, {}, {}}, argv, output) {}

ChildProcess::ChildProcess(const ChildSetup& setup, const std::vector<std::string>& argv,
                           const std::optional<fs::path>& output) {
  const ChildLimits& limits = setup.limits;
  const std::vector<char*> args = ArgvOf(argv);
  const std::string outputPath = output ? output->string() : "/dev/null";
  const std::string directory = setup.directory ? setup.directory->string() : std::string();
  // This process's environment with the setup's variables over it, made
  // before fork: the child may not allocate.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(setup.environment.begin(), setup.environment.end(),
                                      [&](const std::string& added) { return added.rfind(name + "=", 0) == 0; });
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
  const std::vector<char*> envp = ArgvOf(environment);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    for (int fd : setup.inherited) ::fcntl(fd, F_SETFD, 0);
    const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
    if (limits.fileSizeBytes) {
      ::signal(SIGXFSZ, SIG_IGN);  // survives exec: writes fail with EFBIG instead
      const rlimit limit{static_cast<rlim_t>(*limits.fileSizeBytes), static_cast<rlim_t>(*limits.fileSizeBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    status_ = Reap(pid_);
  }
}

int ChildProcess::Wait() {
  if (!status_) status_ = Reap(pid_);
  return *status_;
}

void ChildProcess::Kill() {
  if (status_) return;
  ::kill(pid_, SIGKILL);
  status_ = Reap(pid_);
}

void ChildProcess::Signal(int signal) {
  if (!status_) ::kill(pid_, signal);
}

bool ChildProcess::Finished() {
  if (status_) return true;
  int status = 0;
  const int result = ::waitpid(pid_, &status, WNOHANG);
  if (result == pid_) status_ = DecodeStatus(status);
  return status_.has_value();
}

RunResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits) {
  return RunChild(ChildSetup{limits, std::nullopt, {}, {}}, argv);
}

RunResult RunChild(const ChildSetup& setup, const std::vector<std::string>& argv) {
  TempFolder scratch;
  const fs::path output = scratch / "salida.txt";
  RunResult result;
  {
    ChildProcess child(setup, argv, output);
    result.exitCode = child.Wait();
  }
  result.output = ReadBytes(output);
  return result;
}

fs::path CliPath() { return PONTEXA_CLI_PATH; }

std::string PreloadedLibrary() { return PONTEXA_PRELOAD_PATH; }

FileHolder::FileHolder(const fs::path& file) {
  int toChild[2], fromChild[2];
  // Close-on-exec, so no other child keeps the holder's stdin open.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  static const char* kScript =
      "import fcntl, sys\n"
      "f = open(sys.argv[1], 'rb')\n"
      "fcntl.flock(f, fcntl.LOCK_EX)\n"
      "sys.stdout.write('ok\\n'); sys.stdout.flush()\n"
      "sys.stdin.read()\n";
  const std::vector<std::string> argv{"/usr/bin/python3", "-c", kScript, file.string()};
  const std::vector<char*> args = ArgvOf(argv);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::close(toChild[0]);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  stdinWrite_ = toChild[1];
  // Wait until the lock is really held.
  char answer[3] = {};
  std::size_t got = 0;
  while (got < 3) {
    const ssize_t n = ::read(fromChild[0], answer + got, 3 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fromChild[0]);
  if (got != 3 || answer[0] != 'o' || answer[1] != 'k') {
    ::close(stdinWrite_);
    Reap(pid_);
    throw std::runtime_error("the holder could not lock " + file.string());
  }
}

FileHolder::~FileHolder() {
  ::close(stdinWrite_);  // end of its stdin: it lets go and exits
  Reap(pid_);
}

}  // namespace pontexa::test_support
