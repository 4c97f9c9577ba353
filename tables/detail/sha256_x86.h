#pragma once

// SHA-256's compression with the processor's SHA instructions, where it has
// them (x86 since about 2017): ten times the portable code, which made
// hashing the copy of a district's tables a quarter of its export.

#include <cstddef>
#include <cstdint>

namespace pontexa::tables::detail {

// Whether this processor has them (asked once).
bool HasSha256Instructions();

// `blocks` 64-byte blocks, one after the other, into `state`; call only when
// HasSha256Instructions().
void Sha256BlocksWithInstructions(std::uint32_t state[8], const unsigned char* block, std::size_t blocks,
                                  const std::uint32_t rounds[64]);

}  // namespace pontexa::tables::detail
