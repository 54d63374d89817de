#include <emmintrin.h>

#include "search/search.h"
#include "search/search_scan.h"

namespace {

// MOVDQA written out: for 32-bit Windows GCC turns _mm_store_si128 into an
// unaligned store. The WorkArea, and so the table, starts on a 16-byte boundary.
__attribute__((always_inline)) inline void StoreAlignedSse2(__m128i *to, __m128i value) {
  __asm__("movdqa %1, %0" : "=m"(*to) : "x"(value));
}

__attribute__((always_inline)) inline void FillSse2(int32_t *table, int32_t value) {
  const __m128i lanes = _mm_set1_epi32(value);
  __m128i *row = reinterpret_cast<__m128i *>(table);
#pragma GCC unroll 64
  for (int i = 0; i < kSkipEntries / 4; ++i) StoreAlignedSse2(row + i, lanes);
}

}  // namespace

extern "C" int32_t QUORLIN_STDCALL SearchSse2(const void *buffer, const void *pattern,
                                              int32_t buffer_length, int32_t pattern_length) {
  return SearchFilledBy(FillSse2, buffer, pattern, buffer_length, pattern_length);
}
