#pragma once

// One transfer at a time per exchange folder, and one import at a time per
// SAGA file. An export or import holds its lock for its whole run, so that
// the tables it reads or writes are one set. The locks are lock files that
// the Linux and the Windows build both see (platform/locks.h): a process
// that dies releases them, so a killed run never blocks the next one, and
// a released one leaves no file behind.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/locks.h"

namespace pontexa::tables {

// The folder or file is busy with another transfer past the wait.
class TransferBusyError : public pontexa::Error {
 public:
  using pontexa::Error::Error;
};

// How long a transfer waits for a busy folder, and whom it tells (once)
// that it waits. The default suits a person at the dialog or a script.
struct LockWait {
  std::chrono::milliseconds total{5000};
  std::chrono::milliseconds poll{100};
  std::function<void(const std::string& message)> onWaiting;
};

// The lock file every transfer takes in the exchange folder while it runs.
inline constexpr std::string_view kTransferLockName = "PONTEXA.BLOQUEO";

// The lock file an import into a SAGA file takes beside it while it runs:
// hidden, and named after the file ("." + name + this).
inline constexpr std::string_view kSagaLockMark = ".pontexa-bloqueo";

class TransferLock {
 public:
  enum class Use { Write, Read };

  // Locks `folder` for a transfer (TransferBusyError past the wait). For
  // Use::Read (the import only reads the folder) a folder where no lock file
  // can be made is read unlocked: nobody without write access can change it
  // either.
  static TransferLock ForExchangeFolder(const std::filesystem::path& folder, Use use, const LockWait& wait = {});

  // Locks a SAGA file (its links followed) for an import into it. A file in
  // a folder where no lock file can be made is not locked: its save would
  // fail there all the same, with its own message.
  static TransferLock ForSagaFile(const std::filesystem::path& file, const LockWait& wait = {});

  // What ForExchangeFolder and ForSagaFile would refuse at once, not for
  // another transfer but for what stands in the lock file's place or the
  // rights there, with the same message; nothing is locked or created. For
  // the dry run.
  static void RequireExchangeFolderLockable(const std::filesystem::path& folder, Use use);
  static void RequireSagaFileLockable(const std::filesystem::path& file);

  // What ForExchangeFolder and ForSagaFile would say past their wait, when
  // another transfer holds the lock now; nothing otherwise. Asked without
  // taking or creating anything (the dry run's question).
  static std::optional<std::string> ExchangeFolderBusy(const std::filesystem::path& folder);
  static std::optional<std::string> SagaFileBusy(const std::filesystem::path& file);

  bool Held() const { return lock_.has_value(); }

 private:
  explicit TransferLock(std::optional<platform::LockFile> lock) : lock_(std::move(lock)) {}
  std::optional<platform::LockFile> lock_;
};

}  // namespace pontexa::tables
