#pragma once

// Another process that locks a file the way Wine does for a Windows
// program's LockFileEx: a POSIX record lock (fcntl) on one byte, taken by a
// python3 child started directly. POSIX only.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace pontexa::test_support {
class Process;
}

namespace pontexa::platform::testing {

class RecordLockChild {
 public:
  // Starts the child on `file` (created when missing) and returns once it
  // says whether it got the lock (at most 30 s; else throws).
  RecordLockChild(const std::filesystem::path& file, std::uint64_t offset);
  ~RecordLockChild();  // the child lets go and ends; it is waited for
  RecordLockChild(const RecordLockChild&) = delete;
  RecordLockChild& operator=(const RecordLockChild&) = delete;

  bool Locked() const { return locked_; }

 private:
  std::unique_ptr<test_support::Process> child_;
  bool locked_ = false;
};

}  // namespace pontexa::platform::testing
