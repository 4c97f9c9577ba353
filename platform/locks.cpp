#include "platform/locks.h"

#include <utility>

#include "platform/detail/failures.h"
#include "platform/detail/handle.h"
#include "platform/detail/probes.h"
#include "platform/detail/system.h"
#include "platform/file_probes.h"
#include "platform/interrupts.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {

using detail::Cause;
using detail::FileHandle;
using detail::Handle;
using detail::kNoFile;
using detail::OpenFor;
using detail::TheSystem;

// ---------------------------------------------------------------------------
// FileLock

std::optional<FileLock> FileLock::TryExclusive(const fs::path& path) {
  detail::System& system = TheSystem();
  FileHandle opened = kNoFile;
  if (const auto failure = system.Open(path, OpenFor::Locking, opened)) {
    // Another program holding the file open without sharing (a spreadsheet,
    // Mirvane itself) keeps it as surely as a lock would.
    if (failure->cause == Cause::InUse) return std::nullopt;
    detail::Throw("No se puede abrir", path, *failure);
  }
  Handle file(opened);
  detail::LockState state = detail::LockState::Busy;
  if (const auto failure = system.Lock(file.Get(), state)) detail::Throw("No se puede bloquear", path, *failure);
  if (state == detail::LockState::Busy) return std::nullopt;
  return FileLock(file.Release());
}

FileLock::FileLock(FileLock&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Handle dying(std::exchange(file_, std::exchange(other.file_, kNoFile)));
  }
  return *this;
}

// Closing the handle releases the lock.
FileLock::~FileLock() { Handle dying(file_); }

void LocksUntilRenamed::Renaming() {
  if (detail::RenameNeedsClosedFiles()) locks_.clear();
}

// ---------------------------------------------------------------------------
// LockFile
//
// Taking a lock file: open it (created when missing, never through a link),
// lock the far byte, then check that the file locked is still the one the
// path names, else start again. Whoever holds the lock takes the name away
// before letting go (POSIX: unlinks it; Windows: renames it aside through
// its handle, and it goes when the handle closes), and only a holder ever
// removes it. So the name never changes while someone holds the lock on the
// file it names, and the check after locking is enough: whoever locked a
// file the name no longer names lets go and tries again.
//
// A Linux process (pontexa-cli) and a Windows one under Wine (Pontexa.exe)
// on one folder: Wine's LockFileEx is a POSIX record lock on the same byte,
// taken by wineserver, and the Linux build takes an open-file-description
// lock there, so each sees the other's lock (both directions are tested).
// Windows' sharing modes mean nothing to Linux, so a Linux process may open
// the file a Windows process holds; its lock then fails and it only closes
// the file. The interleavings:
// - Linux opens, Windows locks, Linux's lock fails: Linux retries later.
// - Linux opens the file, the Windows holder takes its name away and lets
//   go, Linux locks the nameless file: the check sees the name gone (or
//   naming a newer file) and Linux starts again. The same with the roles
//   swapped: a Windows process that locked a file whose name was taken away
//   never marks it for removal (it is not the holder) and starts again.
// - A Windows process killed while it holds the lock: wineserver releases
//   the lock, then removes the file marked for removal on close, by its
//   name and only if the name still names that file. In between, a Linux
//   process may lock that file and pass its check, and then lose the name;
//   a third transfer could then take a new file at once. This needs a kill,
//   a waiting Linux process whose lock lands in that instant, and a third
//   transfer; it is the one window left, and only under Wine. An orderly
//   release takes the name away while the lock is held, so it has none.
// - A POSIX process killed while it holds the lock leaves the empty file,
//   unlocked: the next process to take it locks it, passes the check, and
//   removes it when it is done.
// An existing lock file this user may not write (left by an older version,
// which kept it, under another user): a shared lock shows nobody holds it,
// and it is removed and made anew; where it cannot be removed, it is as a
// lock file that cannot be made.

namespace {

constexpr int kAttempts = 16;

std::string Describe(detail::EntryKind kind) {
  switch (kind) {
    case detail::EntryKind::Folder: return "es una carpeta, no un archivo; quítela de ahí o cámbiele el nombre";
    case detail::EntryKind::Link:
      return "es un enlace simbólico, y el archivo de bloqueo no puede serlo; quítelo de ahí";
    case detail::EntryKind::Socket: return "es un socket, no un archivo; quítelo de ahí";
    case detail::EntryKind::Pipe: return "es una tubería (FIFO), no un archivo; quítela de ahí";
    case detail::EntryKind::Device: return "es un dispositivo, no un archivo; quítelo de ahí";
    default: return "no es un archivo normal; quítelo de ahí";
  }
}

[[noreturn]] void ThrowNotAFile(const fs::path& path, detail::EntryKind kind) {
  std::string reason = Describe(kind);
  throw LockFileError(LockFileError::Kind::NotAFile, "No se puede usar el archivo de bloqueo " + Quoted(path) + ": " + reason,
                      reason);
}

[[noreturn]] void Throw(LockFileError::Kind kind, const std::string& what, const fs::path& path,
                        const detail::SystemError& error) {
  std::string reason = detail::SystemErrorText(error);
  throw LockFileError(kind, what + " " + Quoted(path) + ": " + reason, reason);
}

// Something that is no file where the lock file goes.
void RequireFileOrNothing(const fs::path& path) {
  const detail::EntryKind kind = detail::KindAt(path);
  if (kind != detail::EntryKind::Missing && kind != detail::EntryKind::File) ThrowNotAFile(path, kind);
}

// Whether `file` is what `path` names now.
bool StillNamedBy(FileHandle file, const fs::path& path) {
  detail::FileIdentity locked;
  std::optional<detail::FileIdentity> named;
  if (TheSystem().Identity(file, locked) || TheSystem().IdentityAt(path, named)) return false;
  return named && *named == locked;
}

enum class Outcome { Held, Busy, Again };

// An existing lock file this user may only read: removed when nobody holds
// it, so that the next attempt makes one it may write.
Outcome RemoveUnwritable(const fs::path& path, const detail::SystemError& openFailure) {
  FileHandle opened = kNoFile;
  if (const auto failure = TheSystem().Open(path, OpenFor::Locking, opened))
    Throw(LockFileError::Kind::CannotCreate, "No se puede usar el archivo de bloqueo", path, openFailure);
  Handle file(opened);
  detail::LockState state = detail::LockState::Busy;
  if (const auto failure = TheSystem().Lock(file.Get(), state))
    Throw(LockFileError::Kind::Other, "No se puede bloquear el archivo de bloqueo", path, *failure);
  if (state == detail::LockState::Busy) return Outcome::Busy;
  if (!StillNamedBy(file.Get(), path)) return Outcome::Again;
  if (const auto failure = TheSystem().Remove(path); failure && failure->cause != Cause::Missing)
    Throw(LockFileError::Kind::CannotCreate, "No se puede usar el archivo de bloqueo", path, openFailure);
  return Outcome::Again;
}

}  // namespace

std::optional<LockFile> LockFile::TryAcquire(const fs::path& path) {
  detail::System& system = TheSystem();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    RequireFileOrNothing(path);
    FileHandle opened = kNoFile;
    if (const auto failure = system.Open(path, OpenFor::LockFile, opened)) {
      switch (failure->cause) {
        case Cause::InUse: return std::nullopt;  // a Windows holder shares it with nobody
        case Cause::Link:
        case Cause::Folder: RequireFileOrNothing(path); continue;  // replaced since the look above
        case Cause::Denied:
          if (detail::KindAt(path) == detail::EntryKind::Missing)
            Throw(LockFileError::Kind::CannotCreate, "No se puede crear el archivo de bloqueo", path, *failure);
          switch (RemoveUnwritable(path, *failure)) {
            case Outcome::Busy: return std::nullopt;
            default: continue;
          }
        default: break;
      }
      Throw(LockFileError::Kind::Other, "No se puede crear el archivo de bloqueo", path, *failure);
    }
    Handle file(opened);
    detail::LockState state = detail::LockState::Busy;
    if (const auto failure = system.Lock(file.Get(), state))
      Throw(LockFileError::Kind::Other, "No se puede bloquear el archivo de bloqueo", path, *failure);
    if (state == detail::LockState::Busy) return std::nullopt;
    if (!StillNamedBy(file.Get(), path)) continue;
    // Held: from now on, even a killed process leaves nothing where the
    // system can see to it (Windows). Without it only a kill leaves the file.
    [[maybe_unused]] const auto ignored = system.RemoveOnClose(file.Get());
    return LockFile(file.Release(), path);
  }
  throw LockFileError(LockFileError::Kind::Other,
                      "No se puede tomar el archivo de bloqueo " + Quoted(path) +
                          ": otro proceso lo cambia sin parar; inténtelo de nuevo",
                      "otro proceso lo cambia sin parar");
}

// The handler of an interruption removes the name as Release() would: the
// process still holds the lock while the handler runs.
LockFile::LockFile(std::intptr_t file, fs::path path)
    : file_(file), path_(std::move(path)), onInterrupt_(std::make_unique<RemovedOnInterrupt>(path_)) {}

LockFile::LockFile(LockFile&& other) noexcept
    : file_(std::exchange(other.file_, kNoFile)),
      path_(std::move(other.path_)),
      onInterrupt_(std::move(other.onInterrupt_)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::exchange(other.file_, kNoFile);
    path_ = std::move(other.path_);
    onInterrupt_ = std::move(other.onInterrupt_);
  }
  return *this;
}

LockFile::~LockFile() { Release(); }

void LockFile::Release() noexcept {
  if (file_ == kNoFile) return;
  onInterrupt_.reset();
  // The name goes first, while the lock still holds; a failure leaves the
  // empty file for the next holder to remove.
  [[maybe_unused]] const auto ignored = TheSystem().RemoveHeld(file_, path_);
  Handle dying(std::exchange(file_, kNoFile));
}

bool LockFileHeld(const fs::path& path) {
  if (detail::KindAt(path) != detail::EntryKind::File) return false;
  FileHandle opened = kNoFile;
  if (const auto failure = TheSystem().Open(path, OpenFor::Reading, opened)) {
    return failure->cause == Cause::InUse;  // a Windows holder shares it with nobody
  }
  Handle file(opened);
  bool held = false;
  if (TheSystem().TestLock(file.Get(), held)) return false;
  return held;
}

void RequireLockFilePossible(const fs::path& path) {
  RequireFileOrNothing(path);
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (detail::KindAt(path) == detail::EntryKind::Missing) {
    if (const auto refusal = detail::FolderRefusesNewFiles(folder))
      Throw(LockFileError::Kind::CannotCreate, "No se puede crear el archivo de bloqueo", path, *refusal);
    return;
  }
  // One this user may not write is removed and made anew, where the folder lets it.
  if (const auto refusal = detail::FileRefusesWriting(path)) {
    if (detail::FolderRefusesNewFiles(folder))
      Throw(LockFileError::Kind::CannotCreate, "No se puede usar el archivo de bloqueo", path, *refusal);
  }
}

}  // namespace pontexa::platform
