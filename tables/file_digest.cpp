#include "tables/file_digest.h"

#include <optional>

// Header-only: every function of libxxhash inlined here, nothing to link
// (the Windows build has the same header and no library).
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/files.h"
#include "tables/record_codec.h"
#include "tables/sha256.h"

namespace pontexa::tables {
namespace {

// A file is read in pieces of this size: a table of any size costs no more memory.
constexpr std::size_t kPiece = 1 << 16;

}  // namespace

struct ContentHash::State {
  XXH64_state_t xxh64;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) { XXH64_reset(&state_->xxh64, 0); }
ContentHash::ContentHash(ContentHash&&) noexcept = default;
ContentHash& ContentHash::operator=(ContentHash&&) noexcept = default;
ContentHash::~ContentHash() = default;

void ContentHash::Add(std::string_view bytes) { XXH64_update(&state_->xxh64, bytes.data(), bytes.size()); }

std::uint64_t ContentHash::Value() const { return XXH64_digest(&state_->xxh64); }

std::string HashHex(std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = kHex[value & 15];
  return hex;
}

bool IsHashHex(std::string_view text) { return records::IsLowerHex(text, 16); }

DigestInPieces::DigestInPieces(WithSha256 sha256)
    : sha256_(sha256 == WithSha256::Yes ? std::make_unique<Sha256>() : nullptr) {}
DigestInPieces::DigestInPieces(DigestInPieces&&) noexcept = default;
DigestInPieces& DigestInPieces::operator=(DigestInPieces&&) noexcept = default;
DigestInPieces::~DigestInPieces() = default;

void DigestInPieces::Add(std::string_view bytes) {
  hash_.Add(bytes);
  if (sha256_) sha256_->Add(bytes);
  size_ += bytes.size();
}

FileDigest DigestInPieces::Result() {
  FileDigest digest;
  digest.size = size_;
  digest.hash = HashHex(hash_.Value());
  if (sha256_) digest.sha256 = sha256_->HexDigest();
  return digest;
}

FileDigest DigestOfFile(const std::filesystem::path& path, WithSha256 withSha256) {
  DigestInPieces digest(withSha256);
  platform::ReadFileInPieces(path, kPiece, [&](std::string_view piece) {
    digest.Add(piece);
    return true;
  });
  return digest.Result();
}

}  // namespace pontexa::tables
