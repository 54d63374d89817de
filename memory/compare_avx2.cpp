// 32-byte loads, four to a step. Every load lies inside both ranges: short
// ranges take a first and a last piece that overlap, and the bytes after the
// last whole step are covered by one more step that ends at the range's end.
// So no load reaches a page that holds none of the range's bytes.
#include <immintrin.h>

#include "memory/compare.h"
#include "memory/compare_words.h"

namespace {

inline __m256i Diff32(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + at)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + at)));
}

inline __m128i Diff16(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at)));
}

inline bool Zero(__m256i v) { return _mm256_testz_si256(v, v) != 0; }

// 128 bytes from `at`.
inline bool Equal128(const uint8_t *a, const uint8_t *b, uint32_t at) {
  const __m256i diff =
      _mm256_or_si256(_mm256_or_si256(Diff32(a, b, at), Diff32(a, b, at + 32)),
                      _mm256_or_si256(Diff32(a, b, at + 64), Diff32(a, b, at + 96)));
  return Zero(diff);
}

}  // namespace

extern "C" uint8_t QUORLIN_REGCALL CompareAvx2(const void *first, const void *second,
                                               uint32_t count) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t n = count;
  if (n < 8) return n != 0 && EqualBelow8(a, b, n);
  if (n <= 16) return (DiffAt<uint64_t>(a, b, 0) | DiffAt<uint64_t>(a, b, n - 8)) == 0;
  if (n <= 32) {
    const __m128i diff = _mm_or_si128(Diff16(a, b, 0), Diff16(a, b, n - 16));
    return _mm_testz_si128(diff, diff) != 0;
  }
  if (n <= 64) return Zero(_mm256_or_si256(Diff32(a, b, 0), Diff32(a, b, n - 32)));
  if (n <= 128) {
    const __m256i diff =
        _mm256_or_si256(_mm256_or_si256(Diff32(a, b, 0), Diff32(a, b, 32)),
                        _mm256_or_si256(Diff32(a, b, n - 64), Diff32(a, b, n - 32)));
    return Zero(diff);
  }
  if (n <= 256) {
    const __m256i low = _mm256_or_si256(_mm256_or_si256(Diff32(a, b, 0), Diff32(a, b, 32)),
                                        _mm256_or_si256(Diff32(a, b, 64), Diff32(a, b, 96)));
    const __m256i high =
        _mm256_or_si256(_mm256_or_si256(Diff32(a, b, n - 128), Diff32(a, b, n - 96)),
                        _mm256_or_si256(Diff32(a, b, n - 64), Diff32(a, b, n - 32)));
    return Zero(_mm256_or_si256(low, high));
  }
  // The steps start at the first 32-byte boundary of the first range past
  // its start, so those loads never straddle two cache lines; the unit
  // before it is compared on its own.
  if (!Zero(Diff32(a, b, 0))) return 0;
  for (uint32_t at = 32 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a) & 31); n - at > 128;
       at += 128) {
    if (!Equal128(a, b, at)) return 0;
  }
  return Equal128(a, b, n - 128);
}
