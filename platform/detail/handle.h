#pragma once

// A file handle of the file layer, closed when the object goes.

#include <utility>

#include "platform/detail/system.h"

namespace pontexa::platform::detail {

class Handle {
 public:
  Handle() = default;
  explicit Handle(FileHandle file) : file_(file) {}
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      file_ = std::exchange(other.file_, kNoFile);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  FileHandle Get() const { return file_; }
  FileHandle Release() { return std::exchange(file_, kNoFile); }
  // Closes now, with the system's failure, if any.
  Failure Close() {
    if (file_ == kNoFile) return std::nullopt;
    return TheSystem().Close(std::exchange(file_, kNoFile));
  }
  void Reset() noexcept {
    if (file_ != kNoFile) TheSystem().Close(std::exchange(file_, kNoFile));
  }

 private:
  FileHandle file_ = kNoFile;
};

}  // namespace pontexa::platform::detail
