// The test programs' TheSystem(): the system's own calls, each asked about
// first. Linked as an object, so the library's TheSystem() is never used.

#include "support/faults.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "platform/detail/system.h"
#include "platform/utf8_path.h"

namespace pontexa::platform {
namespace faults {
namespace {

// Guards gInjector only. It is held just long enough to copy or replace the function, never while
// an injector runs.
std::mutex gMutex;
// Empty until Arm is called. An empty injector makes every Fails check answer false, so the layer
// then behaves like the native one.
Injector gInjector;

}  // namespace

// Replaces the injector as a whole under the lock, so a Fails check on another thread copies
// either the old function or the new one, never one half assigned.
void Arm(Injector injector) {
  const std::lock_guard<std::mutex> guard(gMutex);
  gInjector = std::move(injector);
}

// Arming with nullptr leaves an empty std::function, which Fails reads as "never fail".
void Disarm() { Arm(nullptr); }

}  // namespace faults

namespace detail {
namespace {

using faults::Operation;
namespace fs = std::filesystem;

// Wraps the native system. Each faultable call asks Fails first and returns a made-up SystemError
// without touching the disk; otherwise it forwards to Real(). Queries and reads such as Size,
// ReadAt and Identity are forwarded without asking.
class FaultingSystem final : public System {
 public:
  Failure Open(const fs::path& path, OpenFor purpose, FileHandle& file) override {
    // Checked before the real open, so a refused open creates no handle and nothing is remembered
    // for it.
    if (Fails(Operation::Open, path)) return SystemError::FromErrno(EACCES, Cause::Denied);
    Failure failure = Real().Open(path, purpose, file);
    // Only a successful open is recorded, so paths_ holds only handles that actually exist.
    if (!failure) Remember(file, path);
    return failure;
  }
  Failure Size(FileHandle file, std::uint64_t& size) override { return Real().Size(file, size); }
  Failure IsRegular(FileHandle file, bool& regular) override { return Real().IsRegular(file, regular); }
  Failure ReadAt(FileHandle file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got) override {
    return Real().ReadAt(file, offset, into, size, got);
  }
  Failure WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override {
    if (Fails(Operation::Write, file)) return SystemError::FromErrno(ENOSPC);
    return Real().WriteAt(file, offset, bytes);
  }
  Failure Truncate(FileHandle file, std::uint64_t size) override {
    // Truncate is asked as a Write, so an injector that fails writes to a path also fails
    // shrinking that file.
    if (Fails(Operation::Write, file)) return SystemError::FromErrno(ENOSPC);
    return Real().Truncate(file, size);
  }
  Failure Sync(FileHandle file) override {
    if (Fails(Operation::Sync, file)) return SystemError::FromErrno(EIO);
    return Real().Sync(file);
  }
  Failure Close(FileHandle file) override {
    // Forgotten before the real close, so the map never keeps a handle value that the system may
    // already hand out again for another file.
    Forget(file);
    return Real().Close(file);
  }
  Failure Lock(FileHandle file, LockState& state) override {
    if (Fails(Operation::Lock, file)) return SystemError::FromErrno(ENOLCK);
    return Real().Lock(file, state);
  }
  Failure TestLock(FileHandle file, bool& held) override { return Real().TestLock(file, held); }
  Failure Identity(FileHandle file, FileIdentity& identity) override { return Real().Identity(file, identity); }
  Failure IdentityAt(const fs::path& path, std::optional<FileIdentity>& identity) override {
    return Real().IdentityAt(path, identity);
  }
  Failure RemoveOnClose(FileHandle file) override { return Real().RemoveOnClose(file); }
  Failure RemoveHeld(FileHandle file, const fs::path& path) override {
    if (Fails(Operation::Remove, path)) return SystemError::FromErrno(EACCES, Cause::Denied);
    return Real().RemoveHeld(file, path);
  }
  Failure Rename(const fs::path& from, const fs::path& to) override {
    // Asked about the target `to`, not the source, so an injector keyed on a final name catches a
    // rename into it.
    if (Fails(Operation::Rename, to)) return SystemError::FromErrno(EACCES, Cause::Denied);
    return Real().Rename(from, to);
  }
  Failure Copy(const fs::path& from, const fs::path& to) override {
    if (Fails(Operation::Copy, to)) return SystemError::FromErrno(ENOSPC);
    return Real().Copy(from, to);
  }
  Failure Remove(const fs::path& file) override {
    if (Fails(Operation::Remove, file)) return SystemError::FromErrno(EACCES, Cause::Denied);
    return Real().Remove(file);
  }
  Failure CreateFolder(const fs::path& folder) override {
    if (Fails(Operation::CreateFolder, folder)) return SystemError::FromErrno(EACCES, Cause::Denied);
    return Real().CreateFolder(folder);
  }
  Failure RemoveFolder(const fs::path& folder) override {
    // Folder removal is asked as Remove, the same operation as file removal, so one injector rule
    // covers both.
    if (Fails(Operation::Remove, folder)) return SystemError::FromErrno(EACCES, Cause::Denied);
    return Real().RemoveFolder(folder);
  }
  // Best effort in the layer: a failure there would change nothing.
  Failure SyncFolder(const fs::path& folder) override { return Real().SyncFolder(folder); }

 private:
  // Every forwarded call reaches NativeSystem, the implementation that does the real work.
  static System& Real() { return NativeSystem(); }

  // The injector runs unlocked: it may itself use the file layer.
  static bool Fails(Operation operation, const fs::path& path) {
    // Copied under the lock and called after the lock is released. Calling it while locked would
    // deadlock if the injector re-enters the layer and reaches Fails again.
    faults::Injector injector;
    {
      const std::lock_guard<std::mutex> guard(faults::gMutex);
      injector = faults::gInjector;
    }
    // An empty injector short-circuits to false before the path is converted.
    return injector && injector(operation, Utf8(path));
  }

  bool Fails(Operation operation, FileHandle file) {
    fs::path path;
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      const auto found = paths_.find(file);
      // A handle not in the map leaves path empty, and the injector is then asked with an empty
      // string.
      if (found != paths_.end()) path = found->second;
    }
    return Fails(operation, path);
  }

  void Remember(FileHandle file, const fs::path& path) {
    const std::lock_guard<std::mutex> guard(mutex_);
    paths_[file] = path;
  }

  void Forget(FileHandle file) {
    const std::lock_guard<std::mutex> guard(mutex_);
    paths_.erase(file);
  }

  // Separate from gMutex and guards paths_ only, so map updates never wait on an injector swap.
  std::mutex mutex_;
  std::map<FileHandle, fs::path> paths_;  // of the files open now
};

}  // namespace

// A function-local static, built on first use and shared by every caller for the rest of the
// program.
System& TheSystem() {
  static FaultingSystem system;
  return system;
}

}  // namespace detail
}  // namespace pontexa::platform
