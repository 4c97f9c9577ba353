// The console's Ctrl+C, Ctrl+Break and closing on Windows: the registered
// files are removed and the process ends, unless the outcome is decided.

#include <windows.h>

#include <atomic>

#include "platform/detail/interrupt_handlers.h"
#include "platform/interrupts.h"

namespace pontexa::platform {
namespace {

std::atomic<int> gDeferred{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // This runs on its own thread; the switch of the tables is let finish
      // (Windows allows a closing console about five seconds).
      for (int waited = 0; gDeferred.load() > 0 && waited < 400; ++waited) Sleep(10);
      // Past the commit point the run goes on and says it came; a closing
      // console ends it all the same, with nothing left to remove.
      if (detail::HoldIfDecided()) return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
      detail::RemoveRegisteredFiles();
      return FALSE;  // the default handler ends the process
    }
    default: return FALSE;
  }
}

}  // namespace

namespace detail {

void InstallInterruptHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void RemoveInHandler(const wchar_t* path) noexcept { DeleteFileW(path); }

}  // namespace detail

InterruptsDeferred::InterruptsDeferred() {
  detail::PrepareInterruptHandlers();
  ++gDeferred;
}

InterruptsDeferred::~InterruptsDeferred() { --gDeferred; }

}  // namespace pontexa::platform
