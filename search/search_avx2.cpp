// The native build's AVX2 search: no skip table at all, so nothing shared is
// written and any number of threads may search at once. The pattern's first
// and last bytes are compared at 32 window starts per step.
#include <immintrin.h>

#include "search/pair_scan.h"
#include "search/search.h"

namespace {

typedef signed char Bytes32 __attribute__((vector_size(32)));
int Signs32(Bytes32 v) { return _mm256_movemask_epi8(reinterpret_cast<__m256i>(v)); }
using Avx2Lanes = VectorLanes<Bytes32, Signs32>;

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
