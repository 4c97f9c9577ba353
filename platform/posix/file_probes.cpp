// What POSIX tells about files without touching them.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstdint>

#include "platform/detail/probes.h"
#include "platform/file_probes.h"
#include "platform/detail/retry_on_interrupt.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

// Immutable or append-only (chattr +i / +a): a rename over it fails.
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
bool MarkedImmutable(const fs::path& path) {
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW); });
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;  // not every file system keeps them
  ::close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
#else
bool MarkedImmutable(const fs::path&) { return false; }
#endif

}  // namespace

bool IsReadOnlyFile(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

namespace detail {

EntryKind KindAt(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unknown;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  if (S_ISSOCK(info.st_mode)) return EntryKind::Socket;
  if (S_ISFIFO(info.st_mode)) return EntryKind::Pipe;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return EntryKind::Device;
  return EntryKind::Unknown;
}

// The rights the process really has, as the system will judge the create
// (a read-only file system included); no probe file, so no folder's time changes.
Failure FolderRefusesNewFiles(const fs::path& folder) {
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
  const int error = errno;
  return SystemError::FromErrno(error, error == ENOENT ? Cause::Missing : Cause::Denied);
}

Failure FileRefusesWriting(const fs::path& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  const int error = errno;
  return SystemError::FromErrno(error, error == ENOENT ? Cause::Missing : Cause::Denied);
}

void RequireReplaceableHere(const fs::path& path, const std::string& what) {
  if (MarkedImmutable(path)) throw Error(what + ": el archivo está marcado como inmutable");
}

bool SystemIgnoresCase() { return false; }

bool RenameNeedsClosedFiles() { return false; }

void TakeOwnerOf(const fs::path& path, const fs::path& model) {
  struct stat info {};
  if (::stat(model.c_str(), &info) != 0) return;
  [[maybe_unused]] const int ignored = ::chown(path.c_str(), info.st_uid, info.st_gid);
}

// A file of megabytes (a district's SAGA file) is read into memory fresh from
// the system: asking for large pages saves most of the page faults of
// filling the buffer.
#if defined(MADV_HUGEPAGE)
void AdviseLargePages(char* data, std::size_t length) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  if (length < kLargePage) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + length) & ~(kLargePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
#else
void AdviseLargePages(char*, std::size_t) {}
#endif

}  // namespace detail
}  // namespace pontexa::platform
