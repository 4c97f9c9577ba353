#pragma once

// Locks between processes: on a file (a table, a temporary being written),
// and lock files, which exist only to be locked and only while they are.
// Both lock one byte far past the end of the file, the same byte in the
// Linux and the Windows build, so that Pontexa.exe under Wine and
// pontexa-cli on the same folder see each other's locks. A process that
// dies releases its locks, so a killed run never blocks the next one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pontexa::platform {

// An exclusive advisory lock on a file, held while the object lives. Other
// processes that ask for the same lock fail at once instead of waiting. On
// a file this user may only read (POSIX), a shared lock, which still keeps
// out every process that would change it.
class FileLock {
 public:
  // Empty when another process holds the lock (on Windows also when it holds
  // the file open without sharing); throws pontexa::Error when the file
  // cannot be opened at all.
  static std::optional<FileLock> TryExclusive(const std::filesystem::path& path);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t file) : file_(file) {}
  std::intptr_t file_;
};

// Why a lock file could not be taken, beyond "someone holds it".
class LockFileError : public FileError {
 public:
  enum class Kind {
    NotAFile,      // a folder, a link, a socket... stands where the lock file goes
    CannotCreate,  // this user can neither create nor use a lock file there
    Other,
  };
  LockFileError(Kind kind, const std::string& message, std::string reason)
      : FileError(message, std::move(reason)), kind_(kind) {}
  Kind WhatKind() const { return kind_; }

 private:
  Kind kind_;
};

// Locks held on files that are about to be renamed or replaced (the old
// tables of a switch). Windows refuses to rename a file that is open, our
// own lock included, so there they are let go just before the renames;
// elsewhere they are held until the renames are done.
class LocksUntilRenamed {
 public:
  void Add(FileLock lock) { locks_.push_back(std::move(lock)); }
  void Renaming();

 private:
  std::vector<FileLock> locks_;
};

class RemovedOnInterrupt;

// A lock file, held while the object lives and gone when it is released:
// no trace of a finished, failed or interrupted (Ctrl+C, SIGTERM) run stays
// in the folder. On Windows the system removes it even when the process is
// killed; on POSIX a killed run leaves it empty and unlocked, and the next
// one that takes it removes it.
class LockFile {
 public:
  // Creates and locks the file at `path` (never following a link there).
  // Empty when another process holds it; throws LockFileError otherwise.
  static std::optional<LockFile> TryAcquire(const std::filesystem::path& path);
  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  ~LockFile();

 private:
  LockFile(std::intptr_t file, std::filesystem::path path);
  void Release() noexcept;
  std::intptr_t file_;
  std::filesystem::path path_;
  std::unique_ptr<RemovedOnInterrupt> onInterrupt_;  // its name, should a signal end the run
};

// Whether another process holds the lock file at `path` now, asked without
// waiting and without creating anything; false where nothing is there or
// the file cannot be opened to ask.
bool LockFileHeld(const std::filesystem::path& path);

// Throws the LockFileError that TryAcquire would throw at `path` for a
// reason known in advance (something that is no file stands there; a lock
// file can be neither created nor used there), with the same message.
// Creates, locks and changes nothing: for a dry run.
void RequireLockFilePossible(const std::filesystem::path& path);

}  // namespace pontexa::platform
