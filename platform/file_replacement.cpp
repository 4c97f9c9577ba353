#include "platform/file_replacement.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/detail/failures.h"
#include "platform/detail/handle.h"
#include "platform/detail/probes.h"
#include "platform/detail/system.h"
#include "platform/file_probes.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/locks.h"
#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using detail::TheSystem;

[[noreturn]] void FailSaving(const fs::path& file, const std::string& reason) {
  throw FileError("No se puede guardar " + Quoted(file) + ": " + reason, reason);
}

// The file a save of `target` replaces; a loop of links fails naming `target`.
fs::path DestinationOf(const fs::path& target) {
  try {
    return FinalTarget(target);
  } catch (const FileError& failure) {
    FailSaving(target, failure.Reason());
  }
}

fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// ".<name>.pontexa.<8 hex digits>.tmp", which RemoveAbandonedTemporaries knows.
constexpr std::string_view kTemporaryMark = ".pontexa.";
constexpr std::string_view kTemporaryTail = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

fs::path TemporaryBeside(const fs::path& target, const std::string& token) {
  return target.parent_path() /
         PathFromUtf8("." + Utf8(target.filename()) + std::string(kTemporaryMark) + token + std::string(kTemporaryTail));
}

// Temporaries of `target` named as TemporaryBeside names them whose writer
// is gone: nobody holds their lock (on Windows, nobody has them open). One
// that another process has just created and not yet locked may go too; its
// rename then fails and its target stays as it was, so nothing is lost.
void RemoveAbandonedTemporaries(const fs::path& target, const fs::path& own, ReplacedFileKeeper* keeper) {
  const std::string prefix = "." + Utf8(target.filename()) + std::string(kTemporaryMark);
  std::vector<fs::path> candidates;
  std::error_code error;
  for (fs::directory_iterator it(FolderOf(target), error), end; !error && it != end; it.increment(error)) {
    const std::string name = Utf8(it->path().filename());
    if (name.size() != prefix.size() + kTemporaryDigits + kTemporaryTail.size() ||
        name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(kTemporaryTail) || it->path() == own)
      continue;
    const std::string hex = name.substr(prefix.size(), kTemporaryDigits);
    if (hex.find_first_not_of("0123456789abcdef") == std::string::npos) candidates.push_back(it->path());
  }
  for (const fs::path& candidate : candidates) {
    try {
      if (std::optional<FileLock> lock = FileLock::TryExclusive(candidate)) {
        // Its save never renamed it: whoever keeps copies hears so first.
        if (keeper) {
          const std::string name = Utf8(candidate.filename());
          keeper->Finished(std::string_view(name).substr(prefix.size(), kTemporaryDigits), false);
        }
        RemoveFileQuietly(candidate);
      }
    } catch (const Error&) {
      // Cannot be opened: in use, or not ours to judge.
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// AtomicFile

AtomicFile::AtomicFile(const fs::path& target, ReplacedFileKeeper* keeper)
    : target_(target),
      destination_(DestinationOf(target)),
      keeper_(keeper),
      token_(RandomHex(kTemporaryDigits)),
      temporary_(TemporaryBeside(destination_, token_)) {
  // A rename would replace a read-only file on POSIX; the user marked it so
  // that it is not changed, as Windows (and its XML DOM) would refuse.
  if (IsReadOnlyFile(destination_)) FailSaving(target_, "el archivo es de solo lectura");
  onInterrupt_ = std::make_unique<RemovedOnInterrupt>(temporary_);
  try {
    out_ = std::make_unique<OutputFile>(temporary_);
  } catch (const FileError& failure) {
    FailSaving(target_, "no se puede crear un archivo nuevo en su carpeta (" + failure.Reason() + ")");
  }
  try {
    if (std::optional<FileLock> lock = FileLock::TryExclusive(temporary_))
      lock_ = std::make_unique<FileLock>(std::move(*lock));
  } catch (const Error&) {
    // Best effort: without the lock only the cleanup of others is less sure.
  }
  RemoveAbandonedTemporaries(destination_, temporary_, keeper_);
}

AtomicFile::~AtomicFile() {
  // OutputFile removes the temporary when it was not closed; a closed but
  // uncommitted one is removed here.
  lock_.reset();
  if (!committed_) {
    out_.reset();
    RemoveFileQuietly(temporary_);
  }
}

void AtomicFile::Write(std::string_view bytes) {
  try {
    out_->Write(bytes);
  } catch (const FileError& failure) {
    FailSaving(target_, failure.Reason());
  }
}

void AtomicFile::Commit() {
  try {
    CommitOrThrow();
  } catch (const FileError& failure) {
    FailSaving(target_, failure.Reason());
  }
}

void AtomicFile::CommitOrThrow() {
  ReplacedFileKeeper* const keeper = keeper_;
  out_->Close();
  std::error_code error;
  const auto status = fs::status(destination_, error);
  if (!error && fs::exists(status)) {
    fs::permissions(temporary_, status.permissions(), fs::perm_options::replace, error);
    detail::TakeOwnerOf(temporary_, destination_);
  }
  if (keeper) {
    try {
      keeper->Keep(token_, destination_, temporary_);
    } catch (const std::exception& failure) {
      keeper->Finished(token_, false);
      throw KeepingFailed(failure.what());
    }
  }
  {
    // Once the rename is done the file is saved: an interruption that comes
    // meanwhile waits for it, and then no longer ends the run, which reports
    // the save. A failed rename lets a waiting one end the run as before.
    InterruptsDeferred deferred;
    try {
      RenameOver(temporary_, destination_);
    } catch (...) {
      if (keeper) keeper->Finished(token_, false);
      throw;
    }
    onInterrupt_->Release();
    committed_ = true;
    HoldInterruptsFromNowOn();
  }
  // The keeper hears of the rename once it is on disk.
  SyncFolder(FolderOf(destination_));
  if (keeper) keeper->Finished(token_, true);
  lock_.reset();
}

bool SaveStillPending(const fs::path& target, std::string_view token) {
  std::error_code error;
  const fs::path destination = FinalTarget(target, error);
  if (error || token.size() != kTemporaryDigits) return false;
  return fs::exists(fs::symlink_status(TemporaryBeside(destination, std::string(token)), error));
}

// ---------------------------------------------------------------------------

void RenameOver(const fs::path& from, const fs::path& to) {
  if (const auto failure = TheSystem().Rename(from, to)) detail::Throw("No se puede reemplazar", to, *failure);
}

void ReplaceDurably(const fs::path& from, const fs::path& to) {
  RenameOver(from, to);
  SyncFolder(FolderOf(to));
}

// ---------------------------------------------------------------------------
// In place

namespace {

// Reads the whole open file.
detail::Failure ReadAll(detail::FileHandle file, std::string& bytes) {
  bytes.clear();
  char buffer[16384];
  for (;;) {
    std::size_t got = 0;
    if (auto failure = TheSystem().ReadAt(file, bytes.size(), buffer, sizeof buffer, got)) return failure;
    if (got == 0) return std::nullopt;
    bytes.append(buffer, got);
  }
}

// Writes `bytes` from the start and cuts the file after them, then flushes.
detail::Failure Overwrite(detail::FileHandle file, std::string_view bytes) {
  detail::System& system = TheSystem();
  if (auto failure = system.WriteAt(file, 0, bytes)) return failure;
  if (auto failure = system.Truncate(file, bytes.size())) return failure;
  return system.Sync(file);
}

}  // namespace

void RewriteInPlace(const fs::path& file, std::string_view bytes) {
  // Root may write any file; a read-only one is refused all the same, as the
  // user marked it so that it is not changed.
  if (IsReadOnlyFile(file)) FailSaving(file, "el archivo es de solo lectura");
  detail::FileHandle opened = detail::kNoFile;
  if (const auto failure = TheSystem().Open(file, detail::OpenFor::Updating, opened))
    FailSaving(file, detail::SystemErrorText(*failure));
  const detail::Handle open(opened);
  bool regular = false;
  if (const auto failure = TheSystem().IsRegular(open.Get(), regular)) FailSaving(file, detail::SystemErrorText(*failure));
  if (!regular) FailSaving(file, "no es un archivo normal");
  std::string old;
  if (const auto failure = ReadAll(open.Get(), old)) FailSaving(file, detail::SystemErrorText(*failure));
  if (const auto failure = Overwrite(open.Get(), bytes)) {
    // The old bytes fit where they were, so putting them back rarely fails;
    // when it does, the first failure is still the one to report.
    [[maybe_unused]] const auto ignored = Overwrite(open.Get(), old);
    FailSaving(file, detail::SystemErrorText(*failure));
  }
}

void UpdateFile(const fs::path& file, std::string_view bytes) {
  const fs::path target = DestinationOf(file);
  if (detail::KindAt(target) == detail::EntryKind::Missing || FolderTakesNewFiles(FolderOf(target))) {
    AtomicFile atomic(target);
    atomic.Write(bytes);
    atomic.Commit();
    return;
  }
  RewriteInPlace(target, bytes);
}

}  // namespace pontexa::platform
