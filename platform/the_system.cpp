// Alone in its file on purpose: the test programs link their own
// TheSystem() as an object (tests/support/faults.cpp), so the linker never
// takes this member of the library there. Nothing else may live here.

#include "platform/detail/system.h"

namespace pontexa::platform::detail {

System& TheSystem() { return NativeSystem(); }

}  // namespace pontexa::platform::detail
