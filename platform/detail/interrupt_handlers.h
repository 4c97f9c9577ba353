#pragma once

// Between the portable part of interrupts.h (the files to remove, whether
// interruptions are held) and each system's handlers.

#include <filesystem>

namespace pontexa::platform::detail {

// Installs the handlers now, at most once per process: also for a step that
// writes without registering anything, so that SIGXFSZ is ignored before its
// first write.
void PrepareInterruptHandlers();

// Each system's own installation, called once by PrepareInterruptHandlers.
void InstallInterruptHandlers();

// For the handlers; async-signal-safe. Removes every registered file.
void RemoveRegisteredFiles() noexcept;
// Each system's removal of one registered file, safe in a handler.
void RemoveInHandler(const std::filesystem::path::value_type* path) noexcept;
// Whether the outcome is decided and an interruption must not end the run;
// once true, also records that one came.
bool HoldIfDecided() noexcept;

}  // namespace pontexa::platform::detail
