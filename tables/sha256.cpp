/*
 * Turns the platform digest into lowercase hexadecimal, two digits per byte, high nibble first.
 */
#include "tables/sha256.h"

namespace pontexa::tables {

std::string Sha256::HexDigest() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * platform::Sha256::kDigestSize);
  for (unsigned char byte : digest_.Digest()) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace pontexa::tables
