#pragma once

// The console of a text-mode program, as UTF-8.

namespace pontexa::platform {

// Makes std::cout and std::cerr show UTF-8 text correctly. On a Windows
// console they write through WriteConsoleW; into a pipe or a file they pass
// the UTF-8 bytes unchanged, as on POSIX, where nothing changes.
void UseUtf8Output();

}  // namespace pontexa::platform
