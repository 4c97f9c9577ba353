/*
 * Detects the x86 SHA extensions and compresses whole 64-byte SHA-256 blocks with them, updating
 * the caller's eight-word state in place. HasSha256Instructions runs its CPUID check once and
 * keeps the answer in a function-local static. Callers ask it before choosing
 * Sha256BlocksWithInstructions. On other architectures it answers false and the block function
 * does nothing.
 */
#include "tables/detail/sha256_x86.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

namespace pontexa::tables::detail {

bool HasSha256Instructions() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 ECX bits 9 and 19 are SSSE3 and SSE4.1, and leaf 7 subleaf 0 EBX bit 29 is SHA; all
    // three are what the target attribute below needs.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
  }();
  return has;
}

// The state kept as the instructions want it (ABEF, CDGH) from the first
// block to the last, four rounds per step, the message schedule advanced in
// the same steps.
__attribute__((target("sha,sse4.1,ssse3"))) void Sha256BlocksWithInstructions(std::uint32_t state[8],
                                                                              const unsigned char* block,
                                                                              std::size_t blocks,
                                                                              const std::uint32_t rounds[64]) {
  // The shuffle mask reverses the bytes within each 32-bit word, because SHA-256 reads its message
  // words big-endian.
  const __m128i kBigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);  // CDAB
  __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);  // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);     // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);          // CDGH
  for (; blocks > 0; --blocks, block += 64) {
    const __m128i abefBefore = state0, cdghBefore = state1;

    __m128i m[4];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
      if (i < 4) {
        m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), kBigEndian);
      }
      // Step i covers rounds 4i to 4i+3: four message words plus their round constants. rnds2 does
      // two rounds with the low two words, then the shuffle moves the high two down for the second
      // rnds2.
      __m128i message = _mm_add_epi32(m[i % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(rounds + 4 * i)));
      state1 = _mm_sha256rnds2_epu32(state1, state0, message);
      // In steps 3 to 14 the next group of four words is completed: alignr adds the words seven
      // back, and msg2 adds the sigma1 part, so the last group is ready for step 15.
      if (i >= 3 && i < 15) {
        __m128i& next = m[(i + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[i % 4], m[(i + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, m[i % 4]);
      }
      message = _mm_shuffle_epi32(message, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, message);
      // msg1 starts a later group with its sigma0 part in steps 1 to 12, before that group's turn
      // to be completed.
      if (i >= 1 && i < 13) m[(i + 3) % 4] = _mm_sha256msg1_epu32(m[(i + 3) % 4], m[i % 4]);
    }

    // Adding back the block's input state is SHA-256's feed-forward.
    state0 = _mm_add_epi32(state0, abefBefore);
    state1 = _mm_add_epi32(state1, cdghBefore);
  }
  // Converts from ABEF/CDGH back to the plain A to H order the caller keeps.
  tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

}  // namespace pontexa::tables::detail

#else

namespace pontexa::tables::detail {

bool HasSha256Instructions() { return false; }
void Sha256BlocksWithInstructions(std::uint32_t*, const unsigned char*, std::size_t, const std::uint32_t*) {}

}  // namespace pontexa::tables::detail

#endif
