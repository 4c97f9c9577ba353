/*
 * Collects a child's standard output and error under one mutex and wakes waiters through one
 * condition variable. The reading side calls Append and then Close for each stream. Tests block in
 * WaitForOutput or WaitClosed until their predicate holds or the deadline passes.
 */
#include "support/process_streams.h"

namespace pontexa::test_support {

void CapturedStreams::Append(Stream stream, std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    text_[static_cast<int>(stream)].append(bytes);
  }
  // Notifies after the lock is released, so woken waiters can take the mutex at once.
  changed_.notify_all();
}

void CapturedStreams::Close(Stream stream) {
  {
    std::lock_guard lock(mutex_);
    closed_[static_cast<int>(stream)] = true;
  }
  changed_.notify_all();
}

bool CapturedStreams::WaitForOutput(std::string_view text, Deadline deadline) {
  std::unique_lock lock(mutex_);
  const std::string& out = text_[static_cast<int>(Stream::Out)];
  changed_.wait_until(lock, deadline, [&] {
    return out.find(text) != std::string::npos || closed_[static_cast<int>(Stream::Out)];
  });
  // Checked again after the wait, so a stream closed without the text, or a passed deadline, gives
  // false.
  return out.find(text) != std::string::npos;
}

bool CapturedStreams::WaitClosed(Deadline deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [&] { return closed_[0] && closed_[1]; });
}

std::string CapturedStreams::Text(Stream stream) const {
  std::lock_guard lock(mutex_);
  return text_[static_cast<int>(stream)];
}

}  // namespace pontexa::test_support
