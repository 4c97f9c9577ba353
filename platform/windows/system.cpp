// The file layer's system calls on Windows: each one calls the system and
// nothing else.

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/detail/system.h"
#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform::detail {
namespace {

// What GetLastError() hides behind ERROR_ACCESS_DENIED: a file whose last
// handle is closing and which goes as soon as it does.
bool DeletePending() {
  using Function = LONG(WINAPI*)();
  // The function is looked up once by name in the loaded ntdll, and the static keeps the pointer,
  // or null, for every later call. It reports the thread's last NTSTATUS, which tells a pending
  // delete apart from a plain denial.
  static const auto lastStatus = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
  constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);
  // If the lookup found nothing, the answer is false, and ERROR_ACCESS_DENIED stays Denied.
  return lastStatus != nullptr && lastStatus() == kStatusDeletePending;
}

// Codes not listed here become Cause::Other.
Cause CauseOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return Cause::Missing;
    // A denial that comes from a pending delete is reported as InUse, since the file goes once its
    // last handle closes.
    case ERROR_ACCESS_DENIED: return DeletePending() ? Cause::InUse : Cause::Denied;
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return Cause::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Cause::InUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Cause::Exists;
    case ERROR_CANT_RESOLVE_FILENAME: return Cause::Link;
    case ERROR_DIRECTORY: return Cause::Folder;
    default: return Cause::Other;
  }
}

// The failure GetLastError() holds now.
SystemError LastError() {
  // The raw code travels with its cause, marked as native numbering.
  const DWORD error = GetLastError();
  return {CauseOf(error), SystemError::Numbering::Native, error};
}

// This must run right after the call whose BOOL it wraps, before any other call can change the
// last error.
Failure Checked(BOOL succeeded) {
  if (succeeded) return std::nullopt;
  return LastError();
}

// FileHandle carries the HANDLE value itself; Open casts it the other way.
HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Flags {
  DWORD access;
  DWORD share;
  DWORD disposition;
  DWORD attributes;
};

Flags FlagsFor(OpenFor purpose) {
  switch (purpose) {
    // Reading opens only an existing file, lets everyone else read, write and delete it, and hints
    // a sequential scan.
    case OpenFor::Reading: return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN};
    // Others may read it and lock it (AtomicFile locks its temporary through
    // a second handle); sharing delete keeps a rename or removal possible
    // while that lock is held.
    case OpenFor::Writing:
      // CREATE_ALWAYS truncates an existing file or creates a new one.
      return {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL};
    // Others may only read while this handle is open, and the file must already exist.
    case OpenFor::Updating: return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    // FlushFileBuffers needs a handle that may write.
    case OpenFor::Flushing: return {GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    // No data is read; read access is enough for LockFileEx on the handle.
    case OpenFor::Locking: return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
    // Shared with nobody: another Windows process cannot even open it while
    // it is held. Never through a link (the link itself would be opened,
    // and is refused below).
    case OpenFor::LockFile:
      // OPEN_ALWAYS creates the lock file if it is missing. DELETE access lets RemoveOnClose and
      // RemoveHeld work through this same handle, and LockFile is the only purpose here that asks
      // for it.
      return {GENERIC_READ | GENERIC_WRITE | DELETE, 0, OPEN_ALWAYS,
              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT};
  }
  // Reached only for a value outside the enum, which falls back to the reading flags.
  return {GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
}

// Splits a 64-bit offset into OVERLAPPED's two 32-bit halves: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// WriteFile and ReadFile take at most a DWORD at once; a round gigabyte.
constexpr std::size_t kChunk = std::size_t{1} << 30;

class WindowsSystem final : public System {
 public:
  Failure Open(const fs::path& path, OpenFor purpose, FileHandle& file) override {
    const Flags flags = FlagsFor(purpose);
    const HANDLE handle =
        CreateFileW(path.c_str(), flags.access, flags.share, nullptr, flags.disposition, flags.attributes, nullptr);
    // LastError must be read before anything else runs.
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    if (purpose == OpenFor::LockFile) {
      BY_HANDLE_FILE_INFORMATION info{};
      // Because the link flag opens a link itself, any reparse point is refused as Link, as is a
      // failure to read the attributes, and the handle is closed first.
      if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(handle);
        return SystemError{Cause::Link, SystemError::Numbering::Native, ERROR_CANT_RESOLVE_FILENAME};
      }
    }
    file = reinterpret_cast<FileHandle>(handle);
    return std::nullopt;
  }

  Failure Size(FileHandle file, std::uint64_t& size) override {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(Native(file), &value)) return LastError();
    size = static_cast<std::uint64_t>(value.QuadPart);
    return std::nullopt;
  }

  Failure IsRegular(FileHandle file, bool& regular) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(Native(file), &info)) return LastError();
    // Pipes and character devices report another file type, and folders carry the directory
    // attribute, so neither counts as regular.
    regular = GetFileType(Native(file)) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return std::nullopt;
  }

  Failure ReadAt(FileHandle file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got) override {
    OVERLAPPED where = At(offset);
    DWORD read = 0;
    // One call reads at most kChunk bytes, so `got` may be less than `size` and callers must loop.
    // A read at or past the end fails with ERROR_HANDLE_EOF and is reported as got = 0.
    if (!::ReadFile(Native(file), into, static_cast<DWORD>(std::min(size, kChunk)), &read, &where)) {
      if (GetLastError() != ERROR_HANDLE_EOF) return LastError();
      read = 0;
    }
    got = read;
    return std::nullopt;
  }

  Failure WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override {
    // Each round writes at most kChunk bytes and advances the offset by what was written; 3 GiB
    // takes three rounds.
    while (!bytes.empty()) {
      OVERLAPPED where = At(offset);
      DWORD written = 0;
      if (!WriteFile(Native(file), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kChunk)), &written, &where))
        return LastError();
      bytes.remove_prefix(written);
      offset += written;
    }
    return std::nullopt;
  }

  Failure Truncate(FileHandle file, std::uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    // Moves the end of the file to `size`, which shortens or lengthens it.
    return Checked(SetFileInformationByHandle(Native(file), FileEndOfFileInfo, &end, sizeof end));
  }

  Failure Sync(FileHandle file) override { return Checked(FlushFileBuffers(Native(file))); }

  Failure Close(FileHandle file) override { return Checked(CloseHandle(Native(file))); }

  Failure Lock(FileHandle file, LockState& state) override {
    OVERLAPPED where = At(kLockOffset);
    // Takes one byte at kLockOffset exclusively without waiting; the byte need not lie within the
    // file.
    if (LockFileEx(Native(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
      state = LockState::Exclusive;
      return std::nullopt;
    }
    // Another holder is reported as Busy, not as a failure.
    if (GetLastError() == ERROR_LOCK_VIOLATION) {
      state = LockState::Busy;
      return std::nullopt;
    }
    return LastError();
  }

  Failure TestLock(FileHandle file, bool& held) override {
    OVERLAPPED where = At(kLockOffset);
    // The probe takes the lock and releases it at once, using a fresh OVERLAPPED at the same
    // offset for the release.
    if (LockFileEx(Native(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
      held = false;
      where = At(kLockOffset);
      return Checked(UnlockFileEx(Native(file), 0, 1, 0, &where));
    }
    // Only a lock violation means the lock is held; any other failure is returned.
    if (GetLastError() != ERROR_LOCK_VIOLATION) return LastError();
    held = true;
    return std::nullopt;
  }

  Failure Identity(FileHandle file, FileIdentity& identity) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(Native(file), &info)) return LastError();
    // The volume serial and the 64-bit file index together; for example index high 1 and low 2
    // give 0x100000002.
    identity = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return std::nullopt;
  }

  // Asking only for attributes is never refused for sharing, so the path of
  // a lock file another process holds can be looked at.
  Failure IdentityAt(const fs::path& path, std::optional<FileIdentity>& identity) override {
    // Backup semantics let a folder be opened too, and the reparse-point flag identifies a link
    // rather than its target.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const SystemError failure = LastError();
      // A missing path is no failure: `identity` is emptied. Every other failure is returned.
      if (failure.cause != Cause::Missing) return failure;
      identity.reset();
      return std::nullopt;
    }
    FileIdentity found;
    const Failure failure = Identity(reinterpret_cast<FileHandle>(handle), found);
    // The handle is closed before the result is checked, so it is closed on both outcomes.
    CloseHandle(handle);
    if (failure) return failure;
    identity = found;
    return std::nullopt;
  }

  Failure RemoveOnClose(FileHandle file) override {
    FILE_DISPOSITION_INFO disposition{};
    // The file is removed when its last handle closes; this needs the DELETE access that only
    // LockFile handles ask for.
    disposition.DeleteFile = TRUE;
    return Checked(SetFileInformationByHandle(Native(file), FileDispositionInfo, &disposition, sizeof disposition));
  }

  // Renamed aside through its own handle (nobody else may open it), so the
  // name is free only once the lock is gone; the file goes at the close.
  Failure RemoveHeld(FileHandle file, const fs::path& path) override {
    // The new name lies in the same folder: a dot, the old name, a dot, RandomHex(8), then ".fin".
    const std::wstring aside =
        (path.parent_path() / PathFromUtf8("." + Utf8(path.filename()) + "." + RandomHex(8) + ".fin")).wstring();
    // FILE_RENAME_INFO ends in a one-character name array, so the buffer holds the structure plus
    // the whole name, and it starts zero-filled.
    std::string buffer(sizeof(FILE_RENAME_INFO) + aside.size() * sizeof(wchar_t), '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // If the new name is already taken, the rename fails instead of replacing that file.
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    // The length is counted in bytes, not characters.
    rename->FileNameLength = static_cast<DWORD>(aside.size() * sizeof(wchar_t));
    aside.copy(rename->FileName, aside.size());
    return Checked(
        SetFileInformationByHandle(Native(file), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())));
  }

  Failure Rename(const fs::path& from, const fs::path& to) override {
    // Replaces an existing target, and write-through returns only once the move has been flushed.
    return Checked(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  }

  Failure Copy(const fs::path& from, const fs::path& to) override {
    // An existing target makes the copy fail instead of being overwritten.
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) return LastError();
    FileHandle copy = kNoFile;
    // The copy is reopened with write access so that Sync can flush it before success is reported.
    Failure failure = Open(to, OpenFor::Flushing, copy);
    if (!failure) {
      failure = Sync(copy);
      // Close runs whenever the open succeeded, but a sync failure takes precedence over a close
      // failure.
      if (const auto closed = Close(copy); !failure) failure = closed;
    }
    // After any failure the copy is removed, and that removal's own result is ignored.
    if (failure) DeleteFileW(to.c_str());
    return failure;
  }

  Failure Remove(const fs::path& file) override { return Checked(DeleteFileW(file.c_str())); }

  // This fails when the folder already exists.
  Failure CreateFolder(const fs::path& folder) override { return Checked(CreateDirectoryW(folder.c_str(), nullptr)); }

  // RemoveDirectoryW removes only an empty folder.
  Failure RemoveFolder(const fs::path& folder) override { return Checked(RemoveDirectoryW(folder.c_str())); }

  // A folder's entries are made durable by the file system's own journal.
  Failure SyncFolder(const fs::path&) override { return std::nullopt; }
};

}  // namespace

System& NativeSystem() {
  // A single instance is built on the first call, and it keeps no state of its own.
  static WindowsSystem system;
  return system;
}

}  // namespace pontexa::platform::detail
