/*
 * Computes SHA-256 with Nettle: the context lives on the heap behind state_, so a move passes only
 * the pointer, Add takes the bytes in any number of pieces, and Digest gives the hash.
 */
#include "platform/sha256.h"

#include <nettle/sha2.h>

namespace pontexa::platform {

struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) {
  sha256_update(&state_->context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

// Nettle writes digest.size() bytes, so every byte of the array is filled.
std::array<unsigned char, Sha256::kDigestSize> Sha256::Digest() {
  std::array<unsigned char, kDigestSize> digest;
  sha256_digest(&state_->context, digest.size(), digest.data());
  return digest;
}

}  // namespace pontexa::platform
