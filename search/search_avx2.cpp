// The native build's AVX2 search: no skip table at all, so nothing shared is
// written and any number of threads may search at once. The pattern's first
// and last bytes are compared at 32 window starts per step.
#include <immintrin.h>

#include "search/pair_scan.h"
#include "search/search.h"

namespace {

struct Avx2Lanes {
  static constexpr int64_t kLanes = 32;
  using Vector = __m256i;
  static Vector Broadcast(uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static uint32_t FirstAndLast(const uint8_t *at, Vector first, Vector last, int64_t m) {
    const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + m - 1));
    const __m256i both =
        _mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, last));
    return static_cast<uint32_t>(_mm256_movemask_epi8(both));
  }
};

}  // namespace

extern "C" int32_t QUORLIN_STDCALL SearchAvx2(const void *buffer, const void *pattern,
                                              int32_t buffer_length, int32_t pattern_length) {
  // The same checks as the table-driven variants, before any read.
  if (pattern_length > buffer_length || pattern_length < 0) return -1;
  if (pattern_length == 0) return 0;
  return static_cast<int32_t>(
      FindByFirstAndLast<Avx2Lanes>(static_cast<const uint8_t *>(buffer), buffer_length,
                                    static_cast<const uint8_t *>(pattern), pattern_length));
}
