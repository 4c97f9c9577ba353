#pragma once

// The random part of the names of files and folders made to be renamed or
// removed later (temporaries, staging files, scratch folders), so that two
// runs at once never pick the same name.

#include <cstddef>
#include <string>

namespace pontexa::platform {

// `digits` lowercase hexadecimal digits (at most 16), fresh from the
// system's randomness at each call.
std::string RandomHex(std::size_t digits);

}  // namespace pontexa::platform
