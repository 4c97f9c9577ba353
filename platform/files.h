#pragma once

// Reading and writing files, and the single operations on them (flush,
// remove, copy, create a folder). Everything above this layer uses these
// calls and std::filesystem's read-only queries, so each system only has to
// supply the layer's calls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace pontexa::platform {

// What the calls below throw when the system refuses: the whole sentence,
// and the system's reason alone for a caller that can say better what the
// user was doing (AtomicFile names the user's file, not its temporary).
class FileError : public Error {
 public:
  FileError(const std::string& message, std::string reason) : Error(message), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// Reads a whole file. Throws pontexa::Error naming the file on failure, also
// when it is not a regular file (a folder, a FIFO, a device), which is never
// waited on.
std::string ReadFile(const std::filesystem::path& path);

// ReadFile as a passing reader: no lock taken, every kind of sharing allowed
// (reading, writing, renaming, deleting), the file closed before it returns,
// so that nobody else is refused because of this read. Empty when another
// program holds the file open without sharing (Windows; POSIX has no such
// thing); throws as ReadFile otherwise.
std::optional<std::string> ReadFileShared(const std::filesystem::path& path);

// Reads `path` from its start in pieces of at most `pieceSize` bytes, giving
// each to `take` until the file ends or `take` returns false: for a file that
// need not sit in memory whole (a hash of it), or of which no more than a
// little is wanted although it may be huge. Throws as ReadFile.
void ReadFileInPieces(const std::filesystem::path& path, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece)>& take);

// Throws pontexa::Error naming `path` unless it is a regular file (links
// followed); `what` starts the message ("No se puede abrir").
void RequireRegularFile(const std::filesystem::path& path, const std::string& what);

// A new file written in place: write, then Close() flushes it to disk.
// The destructor closes without flushing and removes the file when Close()
// was never reached, so a failure never leaves a half-written file behind.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);  // truncates
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  void Close();  // flush + fsync; throws on failure
  // Closes without waiting for the disk: for a file that SyncFile makes
  // durable later, with others, or never (a dry run's scratch copy).
  void CloseUnflushed();
  const std::filesystem::path& Path() const { return path_; }

 private:
  void Finish(bool flush);
  std::intptr_t file_;  // the system's handle (platform/detail/system.h)
  std::uint64_t written_ = 0;
  bool closed_ = false;
  std::filesystem::path path_;
};

// A file of this program's own for what is too large to keep in memory
// while it runs, gone when it is closed or the process ends, however it
// ends: POSIX unlinks it at once; Windows hides it and removes it at its
// last close. Throws FileError naming the folder.
class ScratchFile {
 public:
  explicit ScratchFile(const std::filesystem::path& folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void Write(std::string_view bytes);
  // What was written, in order, in pieces of at most `piece` bytes.
  void ReadBack(std::size_t piece, const std::function<void(std::string_view)>& read) const;

 private:
  std::intptr_t file_;  // the system's handle (platform/detail/system.h)
  std::uint64_t written_ = 0;
  std::filesystem::path folder_;
};

// Flushes an existing file's bytes to disk (one written with
// OutputFile::CloseUnflushed). Throws FileError naming the file.
void SyncFile(const std::filesystem::path& path);

// Flushes a folder's entries to disk, so renames inside it survive a crash.
// Best effort: some file systems cannot, and nothing is lost by that.
void SyncFolder(const std::filesystem::path& folder);

// Removes a file (not a folder). A missing file is no failure. Throws
// FileError naming it.
void RemoveFile(const std::filesystem::path& path);

// Removes a file, saying nothing when it cannot: for leftovers the next run
// removes again.
void RemoveFileQuietly(const std::filesystem::path& path);

// A copy of `from`'s bytes as the new file `to`, which must not exist: a
// file of its own (a clone of the blocks where the file system has them,
// never a second name of the same file), so that whatever later writes
// either in place leaves the other as it was. The copy is flushed to disk,
// and a failed one leaves no part of it. Throws FileError naming both.
void CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes an empty folder. A missing one is no failure. Throws FileError
// naming it.
void RemoveEmptyFolder(const std::filesystem::path& folder);

// Creates one folder, whose parent exists. Throws FileError naming it, also
// when the name is taken.
void CreateFolder(const std::filesystem::path& folder);

}  // namespace pontexa::platform
