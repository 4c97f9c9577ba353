// The process runner on POSIX: posix_spawnp, pipes read by one thread, the
// child's end waited on through a pidfd.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/process.h"
#include "support/process_streams.h"

// POSIX leaves the declaration of environ to the program. Environment copies the parent's
// variables from it.
extern char** environ;

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// -1 marks an end that is absent or already closed. CloseFd and the spawn setup test for it.
struct Pipe {
  int read = -1;
  int write = -1;
};

// Resets fd to -1, so a second call does nothing, as when ~Impl runs after CloseInput.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Pipe MakePipe() {
  int fds[2];
  // O_CLOEXEC keeps this process's ends out of the child. The ends the child needs reach it
  // through dup2 actions, and those copies do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  return {fds[0], fds[1]};
}

// An exited child gives its code; one killed by a signal gives 128 plus the signal number, e.g.
// SIGKILL (9) gives 137. Any other status gives -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// This process's environment with the additions applied.
std::vector<std::string> Environment(const ProcessOptions& options) {
  std::vector<std::string> result;
  // Copies each inherited entry unless its name is one of the additions. An option therefore
  // replaces the inherited value, or with nullopt removes it.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : options.environment) {
      // Matches "NAME=" exactly and case-sensitively. For the name "PATH", the entry "PATHEXT=x"
      // is kept because its fifth character is not '='.
      replaced = replaced || (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=');
    }
    if (!replaced) result.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) {
    // A removal appends nothing; dropping the inherited entry was all it needed.
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

// The pointers point into texts, which must outlive their use by posix_spawnp. The trailing
// nullptr ends the array as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

struct Process::Impl {
  std::string program;
  pid_t pid = -1;
  // Stays -1 when pidfd_open is unavailable or fails; WaitForExit then polls by sleeping.
  int pidfd = -1;
  // Set once by Reap. waitpid can collect a child only once, so later calls rely on this cached
  // value.
  std::optional<int> status;
  bool timedOut = false;
  Clock::time_point deadline;
  int input = -1;
  // Read polls the read end; one byte written to the other end makes the reader leave its loop.
  int wake[2] = {-1, -1};  // tells the reader to stop
  CapturedStreams streams;
  std::thread reader;

  ~Impl() {
    CloseFd(input);
    CloseFd(pidfd);
    CloseFd(wake[0]);
    CloseFd(wake[1]);
  }

  // Reads both pipes until the child (and what it started) closes them, or
  // until told to stop.
  void Read(int out, int err) {
    // poll ignores entries with a negative fd, so a missing output pipe (output going to a file)
    // is never polled.
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (out < 0) streams.Close(Stream::Out);
    // Counts the pipes still open; the loop ends when both have reached end of file.
    int open = (out >= 0) + (err >= 0);
    char buffer[4096];
    while (open > 0) {
      // No timeout here: only data, end of file or the wake byte end the wait.
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Leaves at once on the wake byte, even if the pipes still hold data or a grandchild keeps
      // them open.
      if (fds[2].revents != 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          streams.Append(static_cast<Stream>(i), std::string_view(buffer, static_cast<std::size_t>(got)));
        } else if (got == 0 || errno != EINTR) {
          ::close(fds[i].fd);
          // Setting the slot to -1 takes it out of the poll set for the remaining rounds.
          fds[i].fd = -1;
          streams.Close(static_cast<Stream>(i));
          --open;
        }
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0) ::close(fds[i].fd);
    }
    // Marks both streams closed however the loop ended, so WaitForOutput and WaitClosed return
    // instead of waiting for the deadline.
    streams.Close(Stream::Out);
    streams.Close(Stream::Err);
  }

  bool Reap(bool block) {
    if (status) return true;
    int raw = 0;
    pid_t got;
    do {
      // Retries only on EINTR. With WNOHANG a running child makes waitpid return 0, which leaves
      // status empty.
      got = ::waitpid(pid, &raw, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid) status = DecodeStatus(raw);
    return status.has_value();
  }

  // Until the child ends or the deadline; true when it has ended.
  bool WaitForExit() {
    while (!Reap(false)) {
      // The time left is recomputed each round, so early wakeups do not stretch the total wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      // A pidfd becomes readable when the child exits, so poll sleeps until then or until the time
      // left runs out.
      if (pidfd >= 0) {
        pollfd fd{pidfd, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
      } else {
        // Kernels without pidfd: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 20)));
      }
    }
    return true;
  }

  void KillGroup() {
    // The child leads its own process group: what it started goes with it.
    if (!status) ::kill(-pid, SIGKILL);
    // Blocks until the child is collected, so status is set on return. The kill above is skipped
    // once status is set, because the pid may then name another process.
    Reap(true);
  }

  void StopReader() {
    if (!reader.joinable()) return;
    // Output of a grandchild that outlived the child is not waited for
    // beyond the time limit.
    if (!streams.WaitClosed(deadline)) {
      const char stop = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake[1], &stop, 1);
    }
    reader.join();
  }
};

// Makes the pipes, spawns the child, closes the parent's copies of the child's ends and then
// starts the reader. The thread captures p by reference, which stays valid because Impl lives on
// the heap behind impl_.
Process::Process(const std::vector<std::string>& argv, ProcessOptions options) : impl_(std::make_unique<Impl>()) {
  if (argv.empty()) throw std::invalid_argument("Process: no program");
  Impl& p = *impl_;
  p.program = argv[0];
  // With outputFile there is no output pipe, and Read starts with standard output already marked
  // closed.
  Pipe out = options.outputFile ? Pipe{} : MakePipe();
  Pipe err = MakePipe();
  Pipe in = options.keepInputOpen ? MakePipe() : Pipe{};
  const Pipe wake = MakePipe();
  p.wake[0] = wake.read;
  p.wake[1] = wake.write;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without keepInputOpen the child reads /dev/null and sees end of input at once.
  if (in.read >= 0) posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string outputFile = options.outputFile ? options.outputFile->string() : std::string();
  if (options.outputFile) {
    // O_TRUNC empties an existing file; mode 0644 applies only when the file is created.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Signals this process ignores would otherwise stay ignored in the child. Resetting them makes,
  // for example, a write to a closed pipe end the child as usual.
  for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGCHLD}) sigaddset(&defaults, signal);
  // An empty mask, so signals blocked in the calling thread are not blocked in the child.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Group 0 gives the child a group whose id is its own pid, which lets KillGroup signal -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // A copy, because Pointers needs mutable strings and argv is const.
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = Environment(options);
  const std::vector<char*> argPointers = Pointers(args);
  const std::vector<char*> envPointers = Pointers(environment);
  const int failed = ::posix_spawnp(&p.pid, argv[0].c_str(), &actions, &attributes, argPointers.data(),
                                    envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The deadline is counted from the spawn attempt, whether or not it succeeded.
  p.deadline = Clock::now() + options.timeLimit;
  // The parent must drop its copies of the child's ends. While one stays open, the reader would
  // never see end of file.
  CloseFd(out.write);
  CloseFd(err.write);
  CloseFd(in.read);
  // On failure the remaining pipe ends are closed here. The wake pipe is closed by ~Impl when
  // impl_ is destroyed as the exception leaves the constructor.
  if (failed != 0) {
    CloseFd(out.read);
    CloseFd(err.read);
    CloseFd(in.write);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
  p.input = in.write;
#ifdef SYS_pidfd_open
  p.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, p.pid, 0));
#endif
  p.reader = std::thread([&p, outRead = out.read, errRead = err.read] { p.Read(outRead, errRead); });
}

Process::~Process() {
  // Kills the group unless the child has already been collected, then stops the reader.
  impl_->KillGroup();
  impl_->StopReader();
}

bool Process::WaitForOutput(std::string_view text) { return impl_->streams.WaitForOutput(text, impl_->deadline); }

std::string Process::Output() const { return impl_->streams.Text(Stream::Out); }
std::string Process::Error() const { return impl_->streams.Text(Stream::Err); }

// Checks without blocking. A child that has ended is collected here, and its status is cached.
bool Process::Running() { return !impl_->Reap(false); }

void Process::CloseInput() { CloseFd(impl_->input); }

ProcessResult Process::Wait() {
  Impl& p = *impl_;
  // On timeout the group is killed, so the result reports signal 9 as 137.
  if (!p.WaitForExit()) {
    p.timedOut = true;
    p.KillGroup();
  }
  CloseInput();
  p.StopReader();
  // status is set by now: either WaitForExit collected it, or KillGroup reaped the child with a
  // blocking wait.
  return {*p.status, p.timedOut, p.streams.Text(Stream::Out), p.streams.Text(Stream::Err)};
}

ProcessResult Process::Terminate() {
  // SIGTERM goes to the child alone, not its group. If the child ignores it, Wait kills the group
  // at the deadline.
  if (!impl_->Reap(false)) ::kill(impl_->pid, SIGTERM);
  return Wait();
}

void Process::Kill() { impl_->KillGroup(); }

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return Process(argv, options).Wait();
}

std::optional<fs::path> FindProgram(std::string_view name) {
  // Accepts only a regular file that this process may execute; folders fail the S_ISREG test.
  const auto executable = [](const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  // A name containing a slash is checked as a path, relative to the current folder, and PATH is
  // not searched.
  if (name.find('/') != std::string_view::npos) {
    return executable(fs::path(name)) ? std::optional<fs::path>(fs::path(name)) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // An empty PATH element means the current folder: "/usr/bin::/bin" searches /usr/bin, then
    // ".", then /bin. Without PATH, "/usr/bin:/bin" is searched.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (executable(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace pontexa::test_support
