#include "tables/outside_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace pontexa::test_support {
namespace {

int Reap(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

OutsideProgram::OutsideProgram(const std::vector<std::string>& argv) {
  int toChild[2], fromChild[2];
  // Close-on-exec: no other child keeps these pipes open.
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int error = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
  if (error != 0) {
    pid_ = -1;
    CloseIfOpen(input_);
    CloseIfOpen(output_);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
}

OutsideProgram::~OutsideProgram() {
  CloseIfOpen(input_);
  CloseIfOpen(output_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Reap(pid_);
  }
}

// Appends what the program wrote; false at its end or past the deadline.
bool OutsideProgram::ReadSome(std::chrono::steady_clock::time_point deadline) {
  if (ended_) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd ready{output_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return false;
  char buffer[4096];
  const ssize_t got = ::read(output_, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> OutsideProgram::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    if (!ReadSome(deadline)) return std::nullopt;
  }
}

void OutsideProgram::CloseInput() { CloseIfOpen(input_); }

std::optional<OutsideProgram::Result> OutsideProgram::Finish(std::chrono::milliseconds limit) {
  CloseInput();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ReadSome(deadline)) {
  }
  if (!ended_) return std::nullopt;  // the destructor kills it
  Result result;
  result.exitCode = Reap(pid_);
  pid_ = -1;
  result.output = std::move(pending_);
  pending_.clear();
  return result;
}

std::optional<OutsideProgram::Result> RunOutsideProgram(const std::vector<std::string>& argv) {
  OutsideProgram program(argv);
  return program.Finish();
}

}  // namespace pontexa::test_support
