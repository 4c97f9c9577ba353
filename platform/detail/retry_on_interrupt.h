#pragma once

// The POSIX calls of this layer that a signal may cut short.

#ifndef _WIN32
#include <cerrno>

namespace pontexa::platform {

// Runs `call` (a system call returning -1 on failure) again for as long as it
// fails with EINTR: a signal caught during a blocking call, by a handler that
// did not ask for SA_RESTART (one a library or a front end installs), is no
// failure to report. Not for close(): Linux releases the descriptor even when
// close is interrupted, so a second close could shut one that another thread
// has just been given.
template <typename Call>
auto RetryOnInterrupt(Call&& call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace pontexa::platform
#endif
