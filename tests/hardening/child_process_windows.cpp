#include "child_process.h"

#include <chrono>
#include <stdexcept>

#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

// Far beyond any run of these tests; only a hung child meets it.
constexpr std::chrono::minutes kLimit{4};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildLimits& limits,
                           const std::optional<fs::path>& output) {
  if (limits.fileSizeBytes) throw std::logic_error("Windows has no file-size limit per process");
  ProcessOptions options;
  options.timeLimit = kLimit;
  options.outputFile = output;
  process_ = std::make_unique<Process>(argv, std::move(options));
}

ChildProcess::~ChildProcess() = default;  // the runner kills a child still running

int ChildProcess::Wait() {
  if (!status_) status_ = process_->Wait().exitCode;
  return *status_;
}

void ChildProcess::Kill() {
  if (status_) return;
  process_->Kill();
  status_ = process_->Wait().exitCode;
}

bool ChildProcess::Finished() { return status_.has_value() || !process_->Running(); }

RunResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits) {
  if (limits.fileSizeBytes) throw std::logic_error("Windows has no file-size limit per process");
  ProcessOptions options;
  options.timeLimit = kLimit;
  const ProcessResult result = RunProcess(argv, options);
  return {result.exitCode, result.out + result.err};
}

fs::path CliPath() { return PONTEXA_CLI_PATH; }

FileHolder::FileHolder(const fs::path& file) {
  std::optional<platform::FileLock> lock = platform::FileLock::TryExclusive(file);
  if (!lock) throw std::runtime_error("the holder could not lock " + platform::Quoted(file));
  lock_ = std::make_unique<platform::FileLock>(std::move(*lock));
}

FileHolder::~FileHolder() = default;

}  // namespace pontexa::test_support
