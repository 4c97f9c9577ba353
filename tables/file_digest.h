#pragma once

// What a file held, in a few bytes: its size and a hash of its bytes. Enough
// to tell later whether the file is still exactly what it was (a table
// Mirvane saved again is not). The hash is XXH64: it reads gigabytes a
// second, so that recording every old and new table costs an export almost
// nothing; it proves nothing against someone who wants a collision, which
// nobody needs here: whoever could write the exchange folder could write
// the journal that records it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pontexa::tables {

// XXH64 (seed 0) of bytes given in pieces.
class ContentHash {
 public:
  ContentHash();
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  std::uint64_t lanes_[4];
  unsigned char pending_[32];
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

struct FileDigest {
  std::uint64_t size = 0;
  std::string hash;  // ContentHash, 16 lowercase hexadecimal digits

  friend bool operator==(const FileDigest&, const FileDigest&) = default;
};

// The digest of a file's bytes (links followed), read in pieces. Throws
// pontexa::Error naming the file when it cannot be read.
FileDigest DigestOfFile(const std::filesystem::path& path);

// The hash as FileDigest writes it.
std::string HashHex(std::uint64_t value);
bool IsHashHex(std::string_view text);

}  // namespace pontexa::tables
