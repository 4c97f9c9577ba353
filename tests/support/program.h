#pragma once

// Runs another program for a test, started directly (no shell), its output
// and errors gathered in one text, within a time limit: the wait ends when the
// program ends, or it is killed at the limit. POSIX only.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pontexa::test_support {

struct ProgramResult {
  // The exit status; 128 + the signal when a signal ended it; nothing when
  // the time limit ended it.
  std::optional<int> exitCode;
  std::string output;  // standard output and standard error, interleaved
};

// argv[0] is the program's path (not looked up in PATH).
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(60));

// The path of a program found in the usual system folders, or nothing.
std::optional<std::filesystem::path> SystemProgram(const std::string& name);

}  // namespace pontexa::test_support
