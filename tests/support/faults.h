#pragma once

// Makes the file layer fail on demand, so that fault paths (a full disk, a
// failing rename, hard links refused) run without breaking a disk. It stands
// in for the system's calls in the test programs only: every operation of
// the layer asks the injector first, by operation and path, and fails as the
// system call would when it says so. The shipped programs have none of it.

#include <functional>
#include <string>

namespace pontexa::platform::faults {

// What the injector is asked about, and how each fails (errno, on every
// system): Open EACCES, Write ENOSPC, Sync EIO, Rename EACCES, Copy ENOSPC,
// Remove EACCES, CreateFolder EACCES, Lock ENOLCK.
enum class Operation { Write, Sync, Rename, Open, Copy, Remove, CreateFolder, Lock };

// Called before each operation with the path it works on (UTF-8; for a
// rename or a link, the new name; for writes, syncs and locks, the path the
// file was opened by); returning true makes that operation fail.
using Injector = std::function<bool(Operation, const std::string& path)>;

void Arm(Injector injector);
void Disarm();

// Disarms when it goes out of scope.
struct Scoped {
  explicit Scoped(Injector injector) { Arm(std::move(injector)); }
  ~Scoped() { Disarm(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
};

}  // namespace pontexa::platform::faults
