#pragma once

#include <filesystem>

namespace pontexa::test_support {

// The copy store of this test program's transfers: under a folder of the
// test's own that XDG_DATA_HOME and LOCALAPPDATA name while it runs.
std::filesystem::path AlmacenDeLaPrueba();

}  // namespace pontexa::test_support
