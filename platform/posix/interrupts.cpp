// Signals on POSIX: SIGINT, SIGTERM and SIGHUP remove the registered files
// and end the process as the signal would, unless the outcome is decided;
// SIGXFSZ is ignored.

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/detail/interrupt_handlers.h"
#include "platform/interrupts.h"

namespace pontexa::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (detail::HoldIfDecided()) {
    errno = savedErrno;
    return;  // past the commit point: the run goes on and says it came
  }
  detail::RemoveRegisteredFiles();
  // Ends the process as the signal itself would: with the default action
  // back, it is delivered when this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

// Whether the program left `signal` at its default (a front end or a library
// may have chosen otherwise, and its choice stands).
bool AtDefault(int signal) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0) return false;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// Nested deferrals block once and unblock once, on this thread.
thread_local int tDepth = 0;
thread_local sigset_t tSaved;

}  // namespace

namespace detail {

void InstallInterruptHandlers() {
  for (int signal : kSignals) {
    if (!AtDefault(signal)) continue;
    struct sigaction ours {};
    ours.sa_handler = OnSignal;
    sigemptyset(&ours.sa_mask);
    for (int other : kSignals) sigaddset(&ours.sa_mask, other);
    ::sigaction(signal, &ours, nullptr);
  }
  // A write past a file-size limit (ulimit -f) then fails with EFBIG, which
  // the run reports in Spanish and cleans up after.
  if (AtDefault(SIGXFSZ)) ::signal(SIGXFSZ, SIG_IGN);
}

void RemoveInHandler(const char* path) noexcept { ::unlink(path); }

}  // namespace detail

InterruptsDeferred::InterruptsDeferred() {
  if (tDepth++ > 0) return;
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : kSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &tSaved);
}

InterruptsDeferred::~InterruptsDeferred() {
  if (--tDepth > 0) return;
  pthread_sigmask(SIG_SETMASK, &tSaved, nullptr);  // a pending signal is delivered here
}

}  // namespace pontexa::platform
