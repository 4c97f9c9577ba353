#include "platform/detail/system_text.h"
#include "platform/system_errors.h"

namespace pontexa::platform::detail {

// errno is the system's own numbering here.
std::string NativeErrorText(unsigned long code) { return ErrnoText(static_cast<int>(code)); }

}  // namespace pontexa::platform::detail
