// The file layer's system calls on POSIX: each one calls the system and
// nothing else.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "platform/detail/system.h"
#include "platform/detail/retry_on_interrupt.h"

namespace fs = std::filesystem;

namespace pontexa::platform::detail {
namespace {

Cause CauseOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Cause::Missing;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::Denied;
    case EEXIST: return Cause::Exists;
    case ELOOP: return Cause::Link;
    case EISDIR: return Cause::Folder;
    default: return Cause::Other;
  }
}

// The failure errno holds now.
SystemError LastError() {
  const int error = errno;
  return SystemError::FromErrno(error, CauseOf(error));
}

Failure Checked(int result) {
  if (result == 0) return std::nullopt;
  return LastError();
}

int Descriptor(FileHandle file) { return static_cast<int>(file); }

// O_NONBLOCK: a FIFO in place of a file must never hang the open.
constexpr int kCommon = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int OpenFlags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::Reading: return O_RDONLY | kCommon;
    case OpenFor::Writing: return O_WRONLY | O_CREAT | O_TRUNC | kCommon;
    case OpenFor::Updating: return O_RDWR | kCommon;
    case OpenFor::Flushing: return O_RDONLY | kCommon;
    case OpenFor::Locking: return O_RDWR | kCommon;
    case OpenFor::LockFile: return O_RDWR | O_CREAT | O_NOFOLLOW | kCommon;
  }
  return O_RDONLY | kCommon;
}

// An open-file-description lock: owned by the open file, not the process, so
// closing another descriptor of the same file (our own reads) never drops
// it, and it conflicts with Wine's record locks on the same byte.
Failure LockFarByte(int fd, short type, LockState& state) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = static_cast<off_t>(kLockOffset);
  request.l_len = 1;
  if (RetryOnInterrupt([&] { return ::fcntl(fd, F_OFD_SETLK, &request); }) == 0) {
    state = type == F_WRLCK ? LockState::Exclusive : LockState::Shared;
    return std::nullopt;
  }
  if (errno == EAGAIN || errno == EACCES) {
    state = LockState::Busy;
    return std::nullopt;
  }
  return LastError();
}

class PosixSystem final : public System {
 public:
  Failure Open(const fs::path& path, OpenFor purpose, FileHandle& file) override {
    int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), OpenFlags(purpose), 0666); });
    // A file this user may only read can still be locked, shared.
    if (fd < 0 && purpose == OpenFor::Locking && CauseOf(errno) == Cause::Denied)
      fd = RetryOnInterrupt([&] { return ::open(path.c_str(), OpenFlags(OpenFor::Reading)); });
    if (fd < 0) return LastError();
    file = fd;
    return std::nullopt;
  }

  Failure Size(FileHandle file, std::uint64_t& size) override {
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0) return LastError();
    size = static_cast<std::uint64_t>(info.st_size);
    return std::nullopt;
  }

  Failure IsRegular(FileHandle file, bool& regular) override {
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0) return LastError();
    regular = S_ISREG(info.st_mode);
    return std::nullopt;
  }

  Failure ReadAt(FileHandle file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got) override {
    const ssize_t read =
        RetryOnInterrupt([&] { return ::pread(Descriptor(file), into, size, static_cast<off_t>(offset)); });
    if (read < 0) return LastError();
    got = static_cast<std::size_t>(read);
    return std::nullopt;
  }

  Failure WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = RetryOnInterrupt(
          [&] { return ::pwrite(Descriptor(file), bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
      if (written < 0) return LastError();
      bytes.remove_prefix(static_cast<std::size_t>(written));
      offset += static_cast<std::uint64_t>(written);
    }
    return std::nullopt;
  }

  Failure Truncate(FileHandle file, std::uint64_t size) override {
    return Checked(RetryOnInterrupt([&] { return ::ftruncate(Descriptor(file), static_cast<off_t>(size)); }));
  }

  Failure Sync(FileHandle file) override {
    return Checked(RetryOnInterrupt([&] { return ::fsync(Descriptor(file)); }));
  }

  // Never retried: Linux releases the descriptor even when close is
  // interrupted (see RetryOnInterrupt).
  Failure Close(FileHandle file) override { return Checked(::close(Descriptor(file))); }

  // The far byte for Wine and for every build of this program; a whole-file
  // flock as well, which Linux programs that lock files take, so that they
  // and we see each other too. Closing the handle releases both.
  Failure Lock(FileHandle file, LockState& state) override {
    const int fd = Descriptor(file);
    if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
      if (errno != EWOULDBLOCK) return LastError();
      state = LockState::Busy;
      return std::nullopt;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return LastError();
    return LockFarByte(fd, (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK, state);
  }

  Failure TestLock(FileHandle file, bool& held) override {
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = static_cast<off_t>(kLockOffset);
    request.l_len = 1;
    if (RetryOnInterrupt([&] { return ::fcntl(Descriptor(file), F_OFD_GETLK, &request); }) != 0) return LastError();
    held = request.l_type != F_UNLCK;
    return std::nullopt;
  }

  Failure Identity(FileHandle file, FileIdentity& identity) override {
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0) return LastError();
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return std::nullopt;
  }

  Failure IdentityAt(const fs::path& path, std::optional<FileIdentity>& identity) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return LastError();
      identity.reset();
      return std::nullopt;
    }
    identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return std::nullopt;
  }

  Failure RemoveOnClose(FileHandle) override { return std::nullopt; }

  Failure RemoveHeld(FileHandle, const fs::path& path) override { return Checked(::unlink(path.c_str())); }

  // rename() is not interrupted by signals, so it is not retried.
  Failure Rename(const fs::path& from, const fs::path& to) override {
    return Checked(::rename(from.c_str(), to.c_str()));
  }

  Failure Copy(const fs::path& from, const fs::path& to) override {
    const int in = RetryOnInterrupt([&] { return ::open(from.c_str(), OpenFlags(OpenFor::Reading)); });
    if (in < 0) return LastError();
    const int out = RetryOnInterrupt([&] {
      return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (out < 0) {
      const SystemError failure = LastError();
      ::close(in);
      return failure;
    }
    Failure failure = CopyBytes(in, out);
    if (!failure) failure = Checked(RetryOnInterrupt([&] { return ::fsync(out); }));
    if (const auto closed = Checked(::close(out)); !failure) failure = closed;
    ::close(in);
    if (failure) ::unlink(to.c_str());
    return failure;
  }

  Failure Remove(const fs::path& file) override { return Checked(::unlink(file.c_str())); }

  Failure CreateFolder(const fs::path& folder) override { return Checked(::mkdir(folder.c_str(), 0777)); }

  Failure RemoveFolder(const fs::path& folder) override { return Checked(::rmdir(folder.c_str())); }

  Failure SyncFolder(const fs::path& folder) override {
    const int fd = RetryOnInterrupt([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return LastError();
    const Failure failure = Checked(RetryOnInterrupt([&] { return ::fsync(fd); }));
    ::close(fd);
    return failure;
  }

 private:
  // The bytes of `in` into the empty `out`: a clone that shares the blocks
  // until either is written (a reflink, where the file system has them), else
  // a copy made inside the kernel, else through a buffer. Either way `out` is
  // a file of its own: a later write to one never shows in the other.
  static Failure CopyBytes(int in, int out) {
#ifdef __linux__
    if (::ioctl(out, FICLONE, in) == 0) return std::nullopt;
    for (;;) {
      const ssize_t copied = RetryOnInterrupt([&] { return ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0); });
      if (copied == 0) return std::nullopt;
      if (copied > 0) continue;
      // Not between these two files (another file system on an old kernel,
      // a special file): through the buffer, from where it stopped.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
      break;
    }
#endif
    char buffer[65536];
    for (;;) {
      const ssize_t got = RetryOnInterrupt([&] { return ::read(in, buffer, sizeof buffer); });
      if (got < 0) return LastError();
      if (got == 0) return std::nullopt;
      std::string_view rest(buffer, static_cast<std::size_t>(got));
      while (!rest.empty()) {
        const ssize_t written = RetryOnInterrupt([&] { return ::write(out, rest.data(), rest.size()); });
        if (written < 0) return LastError();
        rest.remove_prefix(static_cast<std::size_t>(written));
      }
    }
  }

  // What one copy_file_range call moves at most.
  static constexpr std::size_t kPiece = std::size_t{1} << 30;
};

}  // namespace

System& NativeSystem() {
  static PosixSystem system;
  return system;
}

}  // namespace pontexa::platform::detail
