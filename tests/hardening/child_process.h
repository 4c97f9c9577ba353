#pragma once

// Other processes for the fault tests: pontexa-cli run as a child (with a
// file-size limit, or killed mid-run), and a holder that keeps a table the
// way Mirvane does. On POSIX by fork/exec (a file-size limit needs the
// child's own setrlimit); on Windows through the tests' process runner,
// which starts programs with CreateProcessW and kills with TerminateProcess.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pontexa::test_support {

class Process;

}  // namespace pontexa::test_support

namespace pontexa::platform {
class FileLock;
}

namespace pontexa::test_support {

struct ChildLimits {
  // RLIMIT_FSIZE, with SIGXFSZ at its default (the program ignores it, so a
  // write past this size fails with EFBIG). POSIX only: Windows has no limit
  // of the kind per process.
  std::optional<std::uint64_t> fileSizeBytes;
};

class ChildProcess {
 public:
  // Starts `argv[0]` with its arguments; stdout and stderr go to `output`
  // (or /dev/null).
  ChildProcess(const std::vector<std::string>& argv, const ChildLimits& limits = {},
               const std::optional<std::filesystem::path>& output = std::nullopt);
  ~ChildProcess();  // kills and reaps a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code, or (POSIX) 128 + the signal that ended it.
  int Wait();
  void Kill();  // SIGKILL or TerminateProcess, then reaps
#ifndef _WIN32
  void Signal(int signal);  // sends it, without waiting
#endif
  bool Finished();

 private:
#ifdef _WIN32
  std::unique_ptr<Process> process_;
#else
  int pid_ = -1;
#endif
  std::optional<int> status_;
};

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs to the end and collects what it printed.
RunResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits = {});

// The pontexa-cli built with these tests.
std::filesystem::path CliPath();

// Another program that has `file` open while this lives: on POSIX a
// python3 child holding an exclusive flock on it; on Windows the lock that
// every Windows program and Pontexa's Linux build see, on a handle of its
// own (Windows locks belong to a handle, not to a process), so the file
// stays readable by the test.
class FileHolder {
 public:
  explicit FileHolder(const std::filesystem::path& file);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

 private:
#ifdef _WIN32
  std::unique_ptr<platform::FileLock> lock_;
#else
  int pid_ = -1;
  int stdinWrite_ = -1;
#endif
};

}  // namespace pontexa::test_support
