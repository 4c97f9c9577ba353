#pragma once

// The system's own numbering of errors as text (GetLastError() codes on
// Windows, errno elsewhere): each system supplies it.

#include <string>

namespace pontexa::platform::detail {

std::string NativeErrorText(unsigned long code);

}  // namespace pontexa::platform::detail
