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
#include <memory>
#include <string>
#include <string_view>

namespace pontexa::tables {

// XXH64 (seed 0) of bytes given in pieces, by libxxhash.
class ContentHash {
 public:
  ContentHash();
  ContentHash(ContentHash&&) noexcept;
  ContentHash& operator=(ContentHash&&) noexcept;
  ~ContentHash();

  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  struct State;  // libxxhash's, which this header leaves out
  std::unique_ptr<State> state_;
};

struct FileDigest {
  std::uint64_t size = 0;
  std::string hash;  // ContentHash, 16 lowercase hexadecimal digits
  // SHA-256 of the same bytes, 64 lowercase hexadecimal digits, where it was
  // asked for (empty otherwise): the copy of what a switch replaces records
  // it for whoever checks the files by hand.
  std::string sha256;

  // The same content: size and hash, whether or not both carry a SHA-256.
  friend bool operator==(const FileDigest& a, const FileDigest& b) { return a.size == b.size && a.hash == b.hash; }
};

enum class WithSha256 : bool { No, Yes };

class Sha256;

// The digest of bytes given in pieces, as DigestOfFile gives it of a file
// holding them: for a file written here, taken on the way.
class DigestInPieces {
 public:
  explicit DigestInPieces(WithSha256 sha256);
  DigestInPieces(DigestInPieces&&) noexcept;
  DigestInPieces& operator=(DigestInPieces&&) noexcept;
  ~DigestInPieces();

  void Add(std::string_view bytes);
  // What was given so far; the object is spent.
  FileDigest Result();

 private:
  ContentHash hash_;
  std::unique_ptr<Sha256> sha256_;
  std::uint64_t size_ = 0;
};

// The digest of a file's bytes (links followed), read once, in pieces.
// Throws pontexa::Error naming the file when it cannot be read.
FileDigest DigestOfFile(const std::filesystem::path& path, WithSha256 sha256 = WithSha256::No);

// The hash as FileDigest writes it.
std::string HashHex(std::uint64_t value);
bool IsHashHex(std::string_view text);

}  // namespace pontexa::tables
