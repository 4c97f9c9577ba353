/*
 * Keeps a fixed registry of paths for the interrupt handler to remove, and the flags that decide
 * whether an interruption ends the process. A registration claims a free slot, copies its path in
 * and then marks the slot ready. RemoveRegisteredFiles touches only ready slots. HoldIfDecided
 * records the interruption instead while outcomes are held.
 */
#include "platform/interrupts.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/detail/interrupt_handlers.h"
#include "platform/detail/system.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using NativeChar = fs::path::value_type;

// A slot is free (0), being written (1) or ready for the handler (2). Plain
// arrays: the handler may read them at any moment, so nothing here allocates
// or moves.
constexpr int kSlots = 64;
constexpr std::size_t kPathRoom = 4096;
struct Slot {
  std::atomic<int> state{0};
  NativeChar path[kPathRoom];
};
Slot gSlots[kSlots];

std::atomic<bool> gHeld{false};
std::atomic<bool> gReceived{false};

}  // namespace

namespace detail {

void PrepareInterruptHandlers() {
  static std::once_flag once;
  std::call_once(once, InstallInterruptHandlers);
}

void RemoveRegisteredFiles() noexcept {
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_acquire) == 2) RemoveInHandler(slot.path);
  }
}

bool HoldIfDecided() noexcept {
  if (!gHeld.load()) return false;
  gReceived.store(true);
  return true;
}

}  // namespace detail

RemovedOnInterrupt::RemovedOnInterrupt(const fs::path& path) {
  detail::PrepareInterruptHandlers();
  const auto& native = path.native();
  // A path that does not fit with its terminator, or one that finds all 64 slots taken, stays
  // unregistered: slot_ remains -1 and Release does nothing.
  if (native.size() + 1 > kPathRoom) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    // The claim from 0 to 1 keeps two threads off one slot, and the handler skips it until 2 is
    // stored after the copy.
    if (!gSlots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    std::memcpy(gSlots[i].path, native.c_str(), (native.size() + 1) * sizeof(NativeChar));
    gSlots[i].state.store(2, std::memory_order_release);
    slot_ = i;
    return;
  }
}

RemovedOnInterrupt::~RemovedOnInterrupt() { Release(); }

void RemovedOnInterrupt::Release() {
  if (slot_ < 0) return;
  gSlots[slot_].state.store(0, std::memory_order_release);
  slot_ = -1;
}

void HoldInterruptsFromNowOn() {
  detail::PrepareInterruptHandlers();
  gHeld.store(true);
}

void ResumeInterrupts() {
  gHeld.store(false);
  gReceived.store(false);
}

bool InterruptReceived() { return gReceived.load(); }

}  // namespace pontexa::platform
