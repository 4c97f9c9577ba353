#pragma once

// What a Ctrl+C (SIGINT), SIGTERM, SIGHUP or, on Windows, the console closing
// does in the middle of a transfer: the files this run created aside and
// registered here are removed, then the process ends as the signal would
// end it (status 130 / 143 in a POSIX shell). Nothing else is touched, and a
// step that must not stop half-way (the switch of the tables) defers the end
// until it is done. Past a commit point the outcome is decided: from then on
// an interruption no longer ends the process, which finishes and reports
// what really happened. The handler only unlinks paths written here in
// advance, so it stays async-signal-safe.
//
// The handlers are installed with the first registration (or deferral, or
// file written), and only for a signal whose handling the program left at
// its default. SIGXFSZ is then ignored too: a write past a file-size limit
// fails with an error the run reports and cleans up after, instead of
// killing the process silently.

#include <filesystem>

namespace pontexa::platform {

// Registers `path` for removal on interruption while the object lives.
// Paths past the registry's room (dozens) or length are simply not
// registered; the next run's cleanup still finds them.
class RemovedOnInterrupt {
 public:
  explicit RemovedOnInterrupt(const std::filesystem::path& path);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  // The file is no longer ours to remove (it was renamed into place).
  void Release();

 private:
  int slot_ = -1;
};

// While one lives, an interruption waits; it takes effect when the last one
// goes.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
};

// Called once the outcome is decided (a commit point passed): an
// interruption that a deferral holds now, or one that comes later, no
// longer ends the process, which runs on to report its result. Until
// ResumeInterrupts().
void HoldInterruptsFromNowOn();

// Whether an interruption came while they were held: the front end says so
// beside the result it reports.
bool InterruptReceived();

// Once the run that held them has reported (a dialog that stays open):
// interruptions end the process again, and InterruptReceived() starts
// afresh.
void ResumeInterrupts();

}  // namespace pontexa::platform
