#pragma once

// SHA-256 from a maintained implementation rather than our own: nettle on
// POSIX systems (Debian's picks the processor's SHA instructions at run
// time), the system's CNG on Windows (whose SymCrypt does the same on
// Windows 10 and later). Both give the digest sha256sum and certutil give.

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace pontexa::platform {

// SHA-256 of bytes given in pieces. Throws pontexa::Error when the system
// cannot provide it (CNG unavailable), which no supported system does.
class Sha256 {
 public:
  static constexpr std::size_t kDigestSize = 32;

  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void Add(std::string_view bytes);
  // The digest; the object is spent.
  std::array<unsigned char, kDigestSize> Digest();

 private:
  struct State;  // each system's own
  std::unique_ptr<State> state_;
};

}  // namespace pontexa::platform
