#pragma once

// What a file held, in a few bytes: its size and SHA-256. Enough to tell
// later whether the file is still exactly what it was (a table Mirvane saved
// again is not), and checkable by hand (sha256sum, certutil -hashfile).

#include <array>
#include <cstdint>
#include <filesystem>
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
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hexadecimal digits

  friend bool operator==(const FileDigest&, const FileDigest&) = default;
};

// The digest of a file's bytes (links followed), read in pieces. Throws
// pontexa::Error naming the file when it cannot be read.
FileDigest DigestOfFile(const std::filesystem::path& path);

// Whether `text` is a digest as HexDigest writes it.
bool IsSha256Hex(std::string_view text);

}  // namespace pontexa::tables
