#include <emmintrin.h>

#include "text/normalize.h"

namespace {

constexpr uint32_t kBlock = 128;

// Eight unaligned 16-byte stores per block: the host's output has no
// alignment to rely on.
void ZeroOutputSse2(uint8_t *output, uint32_t capacity) {
  // Rounds down: a capacity of 300 gives 2 blocks, 256 bytes, and one below 128 gives none.
  const uint32_t blocks = capacity / kBlock;
  const __m128i zero = _mm_setzero_si128();
  for (uint32_t b = 0; b < blocks; ++b) {
    __m128i *p = reinterpret_cast<__m128i *>(output + b * kBlock);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) _mm_storeu_si128(p + i, zero);
  }
  // The remaining 0 to 127 bytes, 44 for a capacity of 300, so no store passes the end.
  ZeroWordsThenBytes(output + blocks * kBlock, capacity % kBlock);
}

const NormalizePieces kSse2Pieces = {
    ZeroOutputSse2, CopyToPercent, ClassifyBlockScalar, nullptr, nullptr, 0, 0};

}  // namespace

QUORLIN_NORMALIZER(NormalizeSse2, kSse2Pieces)
