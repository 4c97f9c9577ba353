#pragma once

// The system calls of the file layer, behind one small interface: every
// operation that opens, reads, changes, links, copies, removes or locks a
// file goes through TheSystem(). The programs get the system itself; the test
// programs link their own TheSystem() (tests/support/faults.cpp), which can
// make any of these fail by path and otherwise calls the system's. Nothing
// above this interface knows which system it runs on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pontexa::platform::detail {

// A file the system has open: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// What a file is opened for; each system turns it into its own flags.
enum class OpenFor : unsigned char {
  Reading,   // an existing file; others may read, write and rename it meanwhile
  Writing,   // created, or emptied when it exists; others may read and rename it
  Updating,  // an existing file, read and overwritten in place
  Flushing,  // an existing file whose written bytes are sent to the disk
  Locking,   // an existing file, for FileLock; written where this user may
  LockFile,  // a lock file of ours: created when missing, never through a link,
             // and on Windows shared with nobody
};

// What the failure of a system call means to the layer above, where it
// needs to know (most callers only report it).
enum class Cause : unsigned char {
  Other,
  Missing,   // no such file, or a folder of its path missing
  Denied,    // rights, a read-only file system or attribute
  InUse,     // another program has it open without sharing (Windows)
  Exists,    // the name is taken
  Link,      // a symbolic link where none may be followed
  Folder,    // a folder where a file was expected
};

// A failed system call: its cause and its own number, which becomes the
// user's text in the system's words (SystemErrorText).
struct SystemError {
  enum class Numbering : unsigned char { Errno, Native };  // Native: GetLastError() on Windows, errno elsewhere
  Cause cause = Cause::Other;
  Numbering numbering = Numbering::Errno;
  unsigned long code = 0;

  static SystemError FromErrno(int error, Cause cause = Cause::Other) {
    return {cause, Numbering::Errno, static_cast<unsigned long>(error)};
  }
  // From std::filesystem: its system category is the system's own numbering.
  static SystemError FromErrorCode(const std::error_code& error) {
    return {Cause::Other, error.category() == std::generic_category() ? Numbering::Errno : Numbering::Native,
            static_cast<unsigned long>(error.value())};
  }
};

using Failure = std::optional<SystemError>;

// The system's reason, as the user reads it.
std::string SystemErrorText(const SystemError& error);

// The identity of a file, the same for every name and handle it has.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class LockState : unsigned char { Exclusive, Shared, Busy };

class System {
 public:
  virtual ~System() = default;

  // Files through a handle.
  virtual Failure Open(const std::filesystem::path& path, OpenFor purpose, FileHandle& file) = 0;
  virtual Failure Size(FileHandle file, std::uint64_t& size) = 0;
  virtual Failure IsRegular(FileHandle file, bool& regular) = 0;
  // Reads up to `size` bytes at `offset`; `got` 0 at the end of the file.
  virtual Failure ReadAt(FileHandle file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got) = 0;
  // Writes every byte at `offset` (the file grows as needed).
  virtual Failure WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) = 0;
  virtual Failure Truncate(FileHandle file, std::uint64_t size) = 0;
  virtual Failure Sync(FileHandle file) = 0;
  // Always gives the handle back, also when it reports a failure.
  virtual Failure Close(FileHandle file) = 0;

  // A lock on the byte far past the end that every build of this program
  // locks (kLockOffset), never waiting: exclusive where the handle may write
  // (and on Windows always); shared on a file opened only for reading
  // (POSIX), which still keeps out every exclusive holder.
  virtual Failure Lock(FileHandle file, LockState& state) = 0;
  // Whether another process holds that lock, asked without waiting; POSIX
  // takes nothing, Windows takes the lock for an instant and lets it go.
  virtual Failure TestLock(FileHandle file, bool& held) = 0;
  virtual Failure Identity(FileHandle file, FileIdentity& identity) = 0;
  // The identity of what `path` names now, its last link not followed;
  // nothing when nothing is there.
  virtual Failure IdentityAt(const std::filesystem::path& path, std::optional<FileIdentity>& identity) = 0;
  // For a held lock file, opened as OpenFor::LockFile: on Windows it goes
  // when its last handle closes, even when the process is killed; POSIX
  // cannot do that and does nothing here.
  virtual Failure RemoveOnClose(FileHandle file) = 0;
  // Takes a held lock file's name away while it is still locked, so that the
  // name is never free while the lock is: POSIX unlinks it; Windows renames
  // it aside through the handle, and closing it then removes it.
  virtual Failure RemoveHeld(FileHandle file, const std::filesystem::path& path) = 0;

  // Entries by name.
  virtual Failure Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;  // replaces `to`
  virtual Failure Copy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;  // `to` must not exist
  virtual Failure Remove(const std::filesystem::path& file) = 0;
  virtual Failure CreateFolder(const std::filesystem::path& folder) = 0;
  virtual Failure RemoveFolder(const std::filesystem::path& folder) = 0;  // an empty one
  // Makes the renames inside a folder durable where the system can.
  virtual Failure SyncFolder(const std::filesystem::path& folder) = 0;
};

// The system this program uses. Defined once in the library (the system
// itself) and once in the tests' support (tests/support/faults.cpp), which
// the test programs link as an object, so that the library's is never used
// there.
System& TheSystem();

// The system itself: what TheSystem() is in the programs, and what the tests'
// stand-in calls for every operation it lets through.
System& NativeSystem();

// Where in a file the lock of FileLock and of the lock files lies: the byte
// of offset 0x7FFFFFFF00000000. Windows locks are mandatory for the range
// they cover; a byte far past the end keeps the lock advisory, so reads of
// the locked file through other handles still work. Wine turns LockFileEx
// into a POSIX record lock on the same byte, so the POSIX build locks it too.
inline constexpr std::uint64_t kLockOffset = std::uint64_t{0x7FFFFFFF} << 32;

}  // namespace pontexa::platform::detail
