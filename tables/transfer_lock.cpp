/*
 * Takes and checks two kinds of lock file. One is named kTransferLockName inside an exchange
 * folder. The other is a hidden file beside the file that a SAGA path finally names.
 * ForExchangeFolder and ForSagaFile poll through WaitFor until the lock is theirs or the wait
 * ends, which throws TransferBusyError. A LockFileError becomes a pontexa::Error with a refusal
 * message, except that a lock file that cannot be created yields an unheld lock, for a folder read
 * and for any SAGA file. The Busy and Require functions ask the same questions without taking
 * anything, and share the same message builders, so a dry run words its answer as the real run
 * would.
 */
#include "tables/transfer_lock.h"

#include <thread>

#include "platform/file_probes.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::tables {
namespace {

using platform::LockFileError;

// Tries until the lock is taken or the wait is over; tells the caller once,
// at the first refusal, that it waits.
platform::LockFile WaitFor(const fs::path& lockFile, const LockWait& wait, const std::string& waiting,
                           const std::string& busy) {
  // The deadline is fixed once, and one try comes before each deadline check, so a total of zero
  // still tries once. With the defaults (5000 ms, poll 100 ms) there are about fifty tries.
  const auto deadline = std::chrono::steady_clock::now() + wait.total;
  bool told = false;
  for (;;) {
    if (std::optional<platform::LockFile> lock = platform::LockFile::TryAcquire(lockFile)) return std::move(*lock);
    if (std::chrono::steady_clock::now() >= deadline) throw TransferBusyError(busy);
    // `told` is set even without a callback, so onWaiting hears of the wait at most once, at the
    // first refusal.
    if (!told && wait.onWaiting) wait.onWaiting(waiting);
    told = true;
    std::this_thread::sleep_for(wait.poll);
  }
}

fs::path FolderLockFile(const fs::path& folder) { return folder / std::string(kTransferLockName); }

// Beside the file the path finally names, so that every path to one file
// takes one lock.
fs::path SagaLockFile(const fs::path& file) {
  // The real target is resolved first, so a link and the file it names share one lock file. For
  // example, ALUMNOS.SAG gets ".ALUMNOS.SAG.pontexa-bloqueo" beside it.
  const fs::path real = platform::FinalTarget(file);
  // The name is built in UTF-8 and turned back into a path, so a non-ASCII file name comes through
  // whole.
  return real.parent_path() / platform::PathFromUtf8("." + platform::Utf8(real.filename()) + std::string(kSagaLockMark));
}

std::string FolderRefusal(const fs::path& folder, const LockFileError& error) {
  return "No se puede reservar la carpeta de intercambio " + platform::Quoted(folder) + ": " + error.what();
}

std::string FileRefusal(const fs::path& file, const LockFileError& error) {
  return "No se puede reservar el archivo " + platform::Quoted(file) + " para importar en él: " + error.what();
}

bool CannotBeMade(const LockFileError& error) { return error.WhatKind() == LockFileError::Kind::CannotCreate; }

std::string FolderBusy(const fs::path& folder) {
  return "Otra transferencia de Pontexa está usando la carpeta " + platform::Quoted(folder) +
         ". Inténtelo de nuevo cuando termine.";
}

std::string FileBusy(const fs::path& file) {
  return "Otra importación de Pontexa está usando el archivo " + platform::Quoted(file) +
         ". Inténtelo de nuevo cuando termine.";
}

}  // namespace

TransferLock TransferLock::ForExchangeFolder(const fs::path& folder, Use use, const LockWait& wait) {
  const std::string named = platform::Quoted(folder);
  try {
    return TransferLock(WaitFor(FolderLockFile(folder), wait,
                                "Esperando a que termine otra transferencia en la carpeta " + named,
                                FolderBusy(folder)));
  } catch (const LockFileError& error) {
    // Held() is false here, and the caller reads the folder without a lock. A write refuses
    // instead, with the folder's message.
    if (use == Use::Read && CannotBeMade(error)) return TransferLock(std::nullopt);
    throw pontexa::Error(FolderRefusal(folder, error));
  }
}

TransferLock TransferLock::ForSagaFile(const fs::path& file, const LockWait& wait) {
  const std::string named = platform::Quoted(file);
  try {
    return TransferLock(WaitFor(SagaLockFile(file), wait,
                                "Esperando a que termine otra importación en el archivo " + named,
                                FileBusy(file)));
  } catch (const LockFileError& error) {
    // Unlike a folder, this holds for every SAGA import.
    if (CannotBeMade(error)) return TransferLock(std::nullopt);
    throw pontexa::Error(FileRefusal(file, error));
  }
}

std::optional<std::string> TransferLock::ExchangeFolderBusy(const fs::path& folder) {
  // Nothing is caught here, so an error from probing the lock file reaches the caller.
  if (!platform::LockFileHeld(FolderLockFile(folder))) return std::nullopt;
  return FolderBusy(folder);
}

std::optional<std::string> TransferLock::SagaFileBusy(const fs::path& file) {
  try {
    if (!platform::LockFileHeld(SagaLockFile(file))) return std::nullopt;
  } catch (const pontexa::Error&) {
    return std::nullopt;  // links that loop: the real run says so on its own
  }
  return FileBusy(file);
}

// Applies the same exceptions as ForExchangeFolder, so a dry run refuses only what the real run
// would.
void TransferLock::RequireExchangeFolderLockable(const fs::path& folder, Use use) {
  try {
    platform::RequireLockFilePossible(FolderLockFile(folder));
  } catch (const LockFileError& error) {
    if (use == Use::Read && CannotBeMade(error)) return;
    throw pontexa::Error(FolderRefusal(folder, error));
  }
}

void TransferLock::RequireSagaFileLockable(const fs::path& file) {
  try {
    platform::RequireLockFilePossible(SagaLockFile(file));
  } catch (const LockFileError& error) {
    // A lock file that cannot be made passes here, as in ForSagaFile.
    if (CannotBeMade(error)) return;
    throw pontexa::Error(FileRefusal(file, error));
  }
}

}  // namespace pontexa::tables
