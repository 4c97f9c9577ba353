#pragma once

// Another program run directly (no shell) by the table tests: the outside
// dBase readers, and a process that holds a table open. POSIX only. Every
// wait has a deadline; past it the program is killed and the test fails
// instead of hanging.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pontexa::test_support {

class OutsideProgram {
 public:
  // Starts argv[0] (a full path) with its arguments; its stdin is a pipe from
  // this process, its stdout and stderr one pipe to it.
  explicit OutsideProgram(const std::vector<std::string>& argv);
  ~OutsideProgram();  // kills and reaps a program still running
  OutsideProgram(const OutsideProgram&) = delete;
  OutsideProgram& operator=(const OutsideProgram&) = delete;

  // The next line it writes (without the newline), or nothing when it ends
  // first or the deadline passes.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Ends its stdin.
  void CloseInput();
  // Everything it writes until it exits, and its exit code (128 + signal);
  // nothing when the deadline passes (it is then killed).
  struct Result {
    int exitCode = -1;
    std::string output;
  };
  std::optional<Result> Finish(std::chrono::milliseconds limit = std::chrono::seconds(60));

 private:
  bool ReadSome(std::chrono::steady_clock::time_point deadline);
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  bool ended_ = false;
};

// Runs it to its end (nothing when it does not end within a minute).
std::optional<OutsideProgram::Result> RunOutsideProgram(const std::vector<std::string>& argv);

}  // namespace pontexa::test_support
