#include "record_lock_child.h"

#include <stdexcept>
#include <string>

#include "support/process.h"

namespace pontexa::platform::testing {
namespace {

// lockf takes a classic POSIX record lock (F_SETLK), as wineserver does.
constexpr const char* kScript =
    "import fcntl, os, sys\n"
    "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)\n"
    "try:\n"
    "    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]), 0)\n"
    "    print('locked', flush=True)\n"
    "except OSError:\n"
    "    print('busy', flush=True)\n"
    "sys.stdin.read()\n";

}  // namespace

RecordLockChild::RecordLockChild(const std::filesystem::path& file, std::uint64_t offset) {
  test_support::ProcessOptions options;
  options.keepInputOpen = true;
  options.timeLimit = std::chrono::seconds(30);
  child_ = std::make_unique<test_support::Process>(
      std::vector<std::string>{"python3", "-c", kScript, file.string(), std::to_string(offset)}, options);
  // Its answer, or the end of its output or of its time; never a guessed delay.
  child_->WaitForOutput("\n");
  const std::string answer = child_->Output();
  if (answer != "locked\n" && answer != "busy\n")
    throw std::runtime_error("the record-lock child said '" + answer + "' " + child_->Error());
  locked_ = answer == "locked\n";
}

RecordLockChild::~RecordLockChild() {
  child_->CloseInput();  // end of its input: it lets go and ends
  child_->Wait();
}

}  // namespace pontexa::platform::testing
