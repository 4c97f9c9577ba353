#pragma once

// What a child has written so far on its standard output and error: filled
// by the side that reads its pipes, waited on by the test. Shared by both
// systems' process runners.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

namespace pontexa::test_support {

enum class Stream { Out = 0, Err = 1 };

class CapturedStreams {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  void Append(Stream stream, std::string_view bytes);
  // The child (and whatever it started) closed it: no more will come.
  void Close(Stream stream);

  // Until standard output holds `text` or is closed, or the deadline; true
  // when it holds it.
  bool WaitForOutput(std::string_view text, Deadline deadline);
  // Until both are closed, or the deadline; true when they are.
  bool WaitClosed(Deadline deadline);

  std::string Text(Stream stream) const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_[2];
  bool closed_[2] = {false, false};
};

}  // namespace pontexa::test_support
