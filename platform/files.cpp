/*
 * Reads and writes files through the one system layer that TheSystem() returns, and turns each
 * failure it reports into an exception that names the file. Reading checks for a regular file,
 * opens it shared, then reads by offset until a read returns nothing. ScratchFile and OutputFile
 * keep their own offset in written_ and write there. An OutputFile must end with Close() or
 * CloseUnflushed(), or its destructor removes what was written. The other functions each wrap one
 * system call and decide which of its failures to report.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/detail/failures.h"
#include "platform/detail/handle.h"
#include "platform/detail/interrupt_handlers.h"
#include "platform/detail/probes.h"
#include "platform/detail/system.h"
#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::platform {

using detail::Handle;
using detail::OpenFor;
using detail::TheSystem;
using detail::Throw;

void RequireRegularFile(const fs::path& path, const std::string& what) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A failed query and a plain "not found" both reach the caller as a missing file; the second is
  // given ENOENT because it carries no error code of its own.
  if (error || !fs::exists(status)) {
    Throw(what, path, detail::SystemError::FromErrno(error ? error.value() : ENOENT, detail::Cause::Missing));
  }
  if (fs::is_directory(status)) throw Error(what + " " + Quoted(path) + ": es una carpeta, no un archivo");
  if (!fs::is_regular_file(status))
    throw Error(what + " " + Quoted(path) + ": no es un archivo normal (es una tubería, un dispositivo o un socket)");
}

namespace {

// Opens `path` for reading, shared with every other reader and writer. When
// `inUse` is given, another program holding the file without sharing
// (Windows) sets it and gives no handle, instead of a failure.
Handle OpenForReading(const fs::path& path, bool* inUse) {
  // Checked before opening: opening a FIFO waits for a writer, and a folder
  // "opens" with a nonsense size.
  RequireRegularFile(path, "No se puede abrir");
  detail::FileHandle opened = detail::kNoFile;
  if (const auto failure = TheSystem().Open(path, OpenFor::Reading, opened)) {
    // Only a sharing refusal becomes the flag, and only for a caller that passed one; every other
    // failure, and that one when inUse is null, throws.
    if (inUse != nullptr && failure->cause == detail::Cause::InUse) {
      *inUse = true;
      // The returned Handle is empty, so the caller must test *inUse before it reads, as
      // ReadFileShared does.
      return Handle();
    }
    Throw("No se puede abrir", path, *failure);
  }
  return Handle(opened);
}

// Every byte of the open file, to its end whatever its size said at the
// start: another program may be writing it.
std::string ReadToEnd(const Handle& file, const fs::path& path) {
  detail::System& system = TheSystem();
  std::uint64_t size = 0;
  if (const auto failure = system.Size(file.Get(), size)) Throw("No se puede leer", path, *failure);
  std::string bytes;
  // The stated size only presizes the buffer. If the file shrank, the first loop stops at the zero
  // read and the resize drops the unread tail: size 100, reads of 60 then 0, and 60 bytes are
  // kept.
  bytes.reserve(static_cast<std::size_t>(size));
  detail::AdviseLargePages(bytes.data(), bytes.capacity());
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t got = 0;
    if (const auto failure = system.ReadAt(file.Get(), done, bytes.data() + done, bytes.size() - done, got))
      Throw("No se puede leer", path, *failure);
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  // Reads continue from bytes.size() in 64 KiB pieces until one returns nothing, which picks up
  // anything written after Size was taken.
  char more[65536];
  for (;;) {
    std::size_t got = 0;
    if (const auto failure = system.ReadAt(file.Get(), bytes.size(), more, sizeof more, got))
      Throw("No se puede leer", path, *failure);
    if (got == 0) return bytes;
    bytes.append(more, got);
  }
}

}  // namespace

// nullptr makes a sharing refusal throw like any other failure.
std::string ReadFile(const fs::path& path) { return ReadToEnd(OpenForReading(path, nullptr), path); }

void ReadFileInPieces(const fs::path& path, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece)>& take) {
  const Handle file = OpenForReading(path, nullptr);
  // A pieceSize of 0 is raised to 1, so every read still asks for something. The one buffer is
  // reused by each read, so `take` must copy any piece it keeps.
  std::string piece(std::max<std::size_t>(pieceSize, 1), '\0');
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    if (const auto failure = TheSystem().ReadAt(file.Get(), offset, piece.data(), piece.size(), got))
      Throw("No se puede leer", path, *failure);
    // The last piece may be shorter than pieceSize; a false from `take` stops the reading with no
    // error.
    if (got == 0 || !take(std::string_view(piece.data(), got))) return;
    offset += got;
  }
}

// Nothing locks; the file is closed when this returns.
std::optional<std::string> ReadFileShared(const fs::path& path) {
  bool inUse = false;
  const Handle file = OpenForReading(path, &inUse);
  // Empty only for a sharing refusal; every other failure has already thrown.
  if (inUse) return std::nullopt;
  return ReadToEnd(file, path);
}

// ---------------------------------------------------------------------------
// ScratchFile

ScratchFile::ScratchFile(const fs::path& folder) : file_(detail::kNoFile), folder_(folder) {
  detail::PrepareInterruptHandlers();
  detail::System& system = TheSystem();
  // A fresh random name, opened as a lock file is: never through a link, and
  // on Windows shared with nobody and removed at its last close.
  const fs::path path = folder / PathFromUtf8(".pontexa-aparte." + RandomHex(16));
  detail::FileHandle opened = detail::kNoFile;
  if (const auto failure = system.Open(path, OpenFor::LockFile, opened)) Throw("No se puede crear", path, *failure);
  Handle file(opened);
  // The name goes in two steps: first the file is marked for removal at its close, then the name
  // it holds is removed. The second step runs only if the first succeeded.
  detail::Failure failure = system.RemoveOnClose(file.Get());
  if (!failure) failure = system.RemoveHeld(file.Get(), path);
  if (failure) {
    // The handle is closed first, then the name is removed quietly, and the setup's own failure is
    // the one reported.
    file = Handle();
    RemoveFileQuietly(path);
    Throw("No se puede crear", path, *failure);
  }
  // Release hands the handle to file_, so the local Handle no longer closes it; the destructor
  // wraps it in a Handle again to close it.
  file_ = file.Release();
}

ScratchFile::~ScratchFile() { Handle closing(file_); }

void ScratchFile::Write(std::string_view bytes) {
  if (const auto failure = TheSystem().WriteAt(file_, written_, bytes))
    Throw("No se puede escribir un archivo auxiliar en", folder_, *failure);
  // written_ is both the next write offset and the length ReadBack replays. It grows only after a
  // write succeeded.
  written_ += bytes.size();
}

void ScratchFile::ReadBack(std::size_t piece, const std::function<void(std::string_view)>& read) const {
  // The buffer holds min(piece, written_) bytes. Example: piece 4096 and 10000 bytes written give
  // reads of 4096, 4096 and 1808.
  std::string buffer(std::min<std::uint64_t>(piece, written_), '\0');
  for (std::uint64_t done = 0; done < written_;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), written_ - done));
    std::size_t got = 0;
    if (const auto failure = TheSystem().ReadAt(file_, done, buffer.data(), want, got))
      Throw("No se puede leer un archivo auxiliar en", folder_, *failure);
    // A zero read before all of written_ came back means the file holds less than was written to
    // it, so this throws instead of returning short.
    if (got == 0) throw Error("Un archivo auxiliar en " + Quoted(folder_) + " se ha quedado corto");
    read(std::string_view(buffer.data(), got));
    done += got;
  }
}

// ---------------------------------------------------------------------------
// OutputFile

OutputFile::OutputFile(const fs::path& path) : file_(detail::kNoFile), path_(path) {
  // A write past a file-size limit must fail as an error, not kill the run.
  detail::PrepareInterruptHandlers();
  if (const auto failure = TheSystem().Open(path, OpenFor::Writing, file_)) Throw("No se puede crear", path, *failure);
}

OutputFile::~OutputFile() {
  // After Finish the handle is already closed and the file kept. Otherwise, as when Write or a
  // flush threw, the file is closed and removed.
  if (closed_) return;
  TheSystem().Close(file_);
  RemoveFileQuietly(path_);
}

void OutputFile::Write(std::string_view bytes) {
  if (const auto failure = TheSystem().WriteAt(file_, written_, bytes)) Throw("No se puede escribir", path_, *failure);
  written_ += bytes.size();
}

void OutputFile::Close() { Finish(true); }

void OutputFile::CloseUnflushed() { Finish(false); }

void OutputFile::Finish(bool flush) {
  // A second Close or CloseUnflushed does nothing.
  if (closed_) return;
  detail::System& system = TheSystem();
  if (flush) {
    // The destructor closes and removes the file.
    if (const auto failure = system.Sync(file_)) Throw("No se puede guardar", path_, *failure);
  }
  // closed_ is set before a close failure is handled, so the destructor neither closes the handle
  // again nor removes the file a second time; Finish removes it here itself.
  const auto failure = system.Close(file_);
  closed_ = true;
  if (failure) {
    RemoveFileQuietly(path_);
    Throw("No se puede guardar", path_, *failure);
  }
}

// ---------------------------------------------------------------------------

void SyncFile(const fs::path& path) {
  detail::FileHandle opened = detail::kNoFile;
  if (const auto failure = TheSystem().Open(path, OpenFor::Flushing, opened)) Throw("No se puede guardar", path, *failure);
  Handle file(opened);
  if (const auto failure = TheSystem().Sync(file.Get())) Throw("No se puede guardar", path, *failure);
  // Closing through Close lets its failure be reported, where the Handle destructor would drop it.
  if (const auto failure = file.Close()) Throw("No se puede guardar", path, *failure);
}

void SyncFolder(const fs::path& folder) {
  // Best effort: some file systems refuse to flush a folder.
  [[maybe_unused]] const auto ignored = TheSystem().SyncFolder(folder.empty() ? fs::path(".") : folder);
}

void RemoveFile(const fs::path& path) {
  if (const auto failure = TheSystem().Remove(path); failure && failure->cause != detail::Cause::Missing)
    Throw("No se puede borrar", path, *failure);
}

void RemoveFileQuietly(const fs::path& path) { [[maybe_unused]] const auto ignored = TheSystem().Remove(path); }

void CopyToNewFile(const fs::path& from, const fs::path& to) {
  if (const auto failure = TheSystem().Copy(from, to)) {
    // The system's reason alone is kept as FileError::Reason, beside the message that names both
    // paths.
    std::string reason = detail::SystemErrorText(*failure);
    throw FileError("No se puede copiar " + Quoted(from) + " en " + Quoted(to) + ": " + reason, reason);
  }
}

void RemoveEmptyFolder(const fs::path& folder) {
  // As in RemoveFile, a missing folder counts as removed and only other causes throw.
  if (const auto failure = TheSystem().RemoveFolder(folder); failure && failure->cause != detail::Cause::Missing)
    Throw("No se puede borrar la carpeta", folder, *failure);
}

void CreateFolder(const fs::path& folder) {
  if (const auto failure = TheSystem().CreateFolder(folder)) Throw("No se puede crear la carpeta", folder, *failure);
}

}  // namespace pontexa::platform
