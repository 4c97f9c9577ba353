#include "platform/detail/retry_on_interrupt.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#include <sys/types.h>

#include <vector>

namespace pontexa::platform {
namespace {

// A call that fails with each of `errors` in turn, then returns 7.
struct Scripted {
  std::vector<int> errors;
  int calls = 0;
  ssize_t operator()() {
    if (calls < static_cast<int>(errors.size())) {
      errno = errors[calls++];
      return -1;
    }
    ++calls;
    return 7;
  }
};

TEST(SystemCalls, OnlyAnInterruptedCallIsRepeated) {
  struct Case {
    std::vector<int> errors;
    ssize_t result;
    int calls;
    int lastError;
  };
  for (const Case& c : {Case{{}, 7, 1, 0},                      // succeeds at once
                        Case{{EINTR}, 7, 2, 0},                 // interrupted once
                        Case{{EINTR, EINTR, EINTR}, 7, 4, 0},
                        Case{{EIO}, -1, 1, EIO},                // a real failure is returned
                        Case{{EINTR, ENOSPC}, -1, 2, ENOSPC},
                        Case{{EAGAIN}, -1, 1, EAGAIN}}) {       // a lock held elsewhere: no waiting
    Scripted call{c.errors};
    errno = 0;
    EXPECT_EQ(RetryOnInterrupt([&] { return call(); }), c.result);
    EXPECT_EQ(call.calls, c.calls);
    if (c.result == -1) {
      EXPECT_EQ(errno, c.lastError);
    }
  }
}

}  // namespace
}  // namespace pontexa::platform
#endif
