#pragma once

// SHA-256, for a digest a person can check by hand (sha256sum, certutil
// -hashfile): what the copy store's index records of each file it keeps.
// The journal of the table switch uses the quicker ContentHash.

#include <string>
#include <string_view>

#include "platform/sha256.h"

namespace pontexa::tables {

// SHA-256 of bytes given in pieces.
class Sha256 {
 public:
  void Add(std::string_view bytes) { digest_.Add(bytes); }
  // The digest in 64 lowercase hexadecimal digits; the object is spent.
  std::string HexDigest();

 private:
  platform::Sha256 digest_;
};

}  // namespace pontexa::tables
