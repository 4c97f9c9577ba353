#include "platform/temporary_names.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace pontexa::platform {

std::string RandomHex(std::size_t digits) {
  // Fresh from the system each time: a generator kept in memory would give
  // a forked process the same names as its parent.
  std::random_device device;
  std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(std::min<std::size_t>(digits, 16), '0');
  for (char& c : text) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return text;
}

}  // namespace pontexa::platform
