#include "platform/console.h"

namespace pontexa::platform {

// A POSIX terminal takes UTF-8 as it comes.
void UseUtf8Output() {}

}  // namespace pontexa::platform
