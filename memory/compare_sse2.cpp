#include <emmintrin.h>

#include "memory/compare.h"
#include "memory/compare_tail.h"

extern "C" uint8_t QUORLIN_REGCALL CompareSse2(const void *first, const void *second,
                                               uint32_t count) {
  if (count == 0) return 0;
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t blocks = count / 8;
  for (uint32_t block = 0; block < blocks; ++block) {
    // 8 bytes into the low half of each register; the upper halves are zero
    // in both, so only the low 8 mask bits matter.
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a + 8 * block));
    const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + 8 * block));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) & 0xFF) != 0xFF) return 0;
  }
  return CompareBytesBackward(a + 8 * blocks, b + 8 * blocks, count % 8);
}
