#include "platform/sha256.h"

// windows.h first: bcrypt.h needs its types.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/error.h"

namespace pontexa::platform {
namespace {

// A CNG call that failed: its name and its NTSTATUS, which has no text of
// its own in the user's language.
void Check(NTSTATUS status, const char* call) {
  if (BCRYPT_SUCCESS(status)) return;
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, static_cast<unsigned long>(status), 16).ptr;
  throw Error("El sistema no puede calcular el SHA-256 (" + std::string(call) + ": estado 0x" +
              std::string(number, end) + ").");
}

}  // namespace

// The provider is opened for each digest: a handful per transfer, and no
// handle outlives its use. Windows 7 wants the hash object's memory from
// the caller; it is ours, beside the handles.
struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<UCHAR> object;

  State() {
    Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
    DWORD size = 0;
    ULONG written = 0;
    Check(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&size), sizeof size, &written, 0),
          "BCryptGetProperty");
    object.resize(size);
    Check(BCryptCreateHash(algorithm, &hash, object.data(), static_cast<ULONG>(object.size()), nullptr, 0, 0),
          "BCryptCreateHash");
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) {
  // BCryptHashData takes a ULONG length and a pointer it does not write through.
  while (!bytes.empty()) {
    const std::size_t take = std::min<std::size_t>(bytes.size(), 1UL << 30);
    Check(BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                         static_cast<ULONG>(take), 0),
          "BCryptHashData");
    bytes.remove_prefix(take);
  }
}

std::array<unsigned char, Sha256::kDigestSize> Sha256::Digest() {
  std::array<unsigned char, kDigestSize> digest;
  Check(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0), "BCryptFinishHash");
  return digest;
}

}  // namespace pontexa::platform
