#pragma once

// SHA-256, for a digest a person can check by hand (sha256sum, certutil
// -hashfile): what the copy store's index records of each file it keeps.
// The journal of the table switch uses the quicker ContentHash.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pontexa::tables {

// SHA-256 of bytes given in pieces.
class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest in 64 lowercase hexadecimal digits; the object is spent.
  std::string HexDigest();

 private:
  // `blocks` whole blocks of 64 bytes; Block is the portable code for one.
  void Blocks(const unsigned char* block, std::size_t blocks);
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace pontexa::tables
