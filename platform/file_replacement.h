#pragma once

// Replacing a file's content so that a reader, a crash or a failure meets
// either the old content or the new one: a new file beside the target,
// renamed over it. And, where a folder takes no new files, the one update
// that can still be made (in place).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace pontexa::platform {

class FileLock;
class OutputFile;
class RemovedOnInterrupt;

// Who keeps a copy of what an AtomicFile replaces (the copy store of a
// transfer), told by the commit itself, so that the copy never disagrees
// with what happened to the file.
class ReplacedFileKeeper {
 public:
  virtual ~ReplacedFileKeeper() = default;
  // Once the new content is on disk, just before the rename that puts it in
  // place: `replaced` is the file the rename replaces (links followed; it
  // may not exist), `newContent` the file that takes its place, which
  // nobody else writes. `token` names this save. Throwing stops the commit
  // with nothing replaced (AtomicFile throws KeepingFailed).
  virtual void Keep(std::string_view token, const std::filesystem::path& replaced,
                    const std::filesystem::path& newContent) = 0;
  // The rename was made (`replaced`), or will not be: also told of another
  // save's temporary found abandoned beside the same file (its process died
  // before its rename), under that save's token. Never throws.
  virtual void Finished(std::string_view token, bool replaced) noexcept = 0;
};

// What AtomicFile::Commit throws when its keeper could not keep a copy: the
// keeper's own message, as it is, so that the caller says it unchanged.
class KeepingFailed : public Error {
 public:
  using Error::Error;
};

// Replaces `target` atomically: the bytes go to a temporary file in the same
// folder, which is flushed, given the target's permissions and renamed over
// it. Until Commit() returns, the target is untouched; on any failure (or when
// the object dies without Commit) the temporary file is removed. A target
// that is a symbolic link keeps its link: the file it finally names is the
// one replaced, with the temporary in that file's own folder. The
// temporary is locked while it is written, so the next AtomicFile of the same
// target removes the ones a killed process left behind. An interruption
// (Ctrl+C, SIGTERM) waits for the rename; once the rename is done the
// outcome is decided and later ones no longer end the run (interrupts.h).
class AtomicFile {
 public:
  // With a keeper, a copy of the old file is kept just before the rename.
  explicit AtomicFile(const std::filesystem::path& target, ReplacedFileKeeper* keeper = nullptr);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Failures name the target, never the temporary the user does not know.
  void Write(std::string_view bytes);
  void Commit();
  const std::filesystem::path& Target() const { return target_; }

 private:
  void CommitOrThrow();

  std::filesystem::path target_;
  std::filesystem::path destination_;  // target_ with its links followed
  ReplacedFileKeeper* keeper_;
  std::string token_;  // the temporary's own part of its name
  std::filesystem::path temporary_;
  std::unique_ptr<RemovedOnInterrupt> onInterrupt_;  // the temporary, should a signal end the run
  std::unique_ptr<OutputFile> out_;
  std::unique_ptr<FileLock> lock_;
  bool committed_ = false;
};

// Whether the temporary of the AtomicFile `token` of `target` (links
// followed) is still beside it: that save never renamed it. False where it
// cannot be told.
bool SaveStillPending(const std::filesystem::path& target, std::string_view token);

// Renames `from` over `to` (replacing it) and makes the rename durable.
void ReplaceDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// The same rename without flushing the folder: for a batch of renames that
// ends with one SyncFolder.
void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// `bytes` become the content of `file`: replaced atomically (AtomicFile) where
// its folder takes new files or the file does not exist yet, else rewritten in
// place. A symbolic link stays a link and its target changes. A read-only
// file is refused as AtomicFile refuses it. Throws pontexa::Error naming the
// file; a failure leaves the old content. For Mirvane.ini in a program
// folder, where the user may write the file but not its folder.
void UpdateFile(const std::filesystem::path& file, std::string_view bytes);

// Overwrites an existing file's content where it stands (same file, same
// owner and links): the new bytes over the old, the rest cut, flushed to
// disk. Not atomic: a reader may meet a mixture while it runs, and a crash
// may leave one; on a reported failure the old bytes are written back.
void RewriteInPlace(const std::filesystem::path& file, std::string_view bytes);

}  // namespace pontexa::platform
