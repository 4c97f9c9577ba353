#pragma once

// Starts another program for a test directly (posix_spawn, CreateProcessW),
// never through a shell: each argument reaches it as it is, whatever blanks,
// quotes or accents it holds, and no command interpreter stands between (one
// that may fail to start, or read the line its own way). Standard output and
// error are captured as they come; a child still running at its time limit is
// killed, so no test waits for ever.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pontexa::test_support {

struct ProcessOptions {
  // Variables set (or, with nullopt, removed) on top of this process's
  // environment. Names and values are UTF-8.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Counted from the start; past it the child (with what it started) is killed.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
  // Standard output goes to this file (created or truncated) instead of
  // being captured; "/dev/full" stages an output that cannot be written.
  std::optional<std::filesystem::path> outputFile;
  // Standard input is a pipe that stays open until CloseInput(); otherwise
  // the child reads an empty input.
  bool keepInputOpen = false;
};

struct ProcessResult {
  // The exit status; on POSIX 128 + the signal that ended it.
  int exitCode = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// One running child. argv[0] is the program: a path, or a name looked up in
// PATH. Throws std::runtime_error when it cannot be started.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv, ProcessOptions options = {});
  ~Process();  // kills a child still running, and reaps it
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Waits until standard output holds `text`, the child has closed it, or
  // the time limit; says whether it holds it.
  bool WaitForOutput(std::string_view text);
  // What the child has written so far.
  std::string Output() const;
  std::string Error() const;

  bool Running();
  void CloseInput();
  // Waits for the end, killing the child at its time limit.
  ProcessResult Wait();
  // Asks the child to end (SIGTERM, so that a server such as Xvfb cleans up
  // after itself; on Windows as Kill), then waits as Wait() does.
  ProcessResult Terminate();
  void Kill();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Starts `argv`, waits for its end (within the time limit) and returns what
// it wrote.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The program `name` as PATH finds it (or the path itself when it names an
// executable file), or nothing when it is not installed.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

}  // namespace pontexa::test_support
