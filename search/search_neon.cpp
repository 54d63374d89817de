// The AArch64 search: no skip table, as SearchAvx2. The pattern's first and
// last bytes are compared at 32 window starts per block (neon_lanes.h), two
// blocks to a step; repetitive input goes on by the two-way search.
#if defined(__aarch64__)
#include "search/neon_lanes.h"
#include "search/search.h"

extern "C" int32_t QUORLIN_STDCALL SearchNeon(const void *buffer, const void *pattern,
                                              int32_t buffer_length, int32_t pattern_length) {
  // The same checks as the table-driven variants, before any read.
  if (pattern_length > buffer_length || pattern_length < 0) return -1;
  if (pattern_length == 0) return 0;
  return static_cast<int32_t>(
      FindByFirstAndLast<NeonLanes>(static_cast<const uint8_t *>(buffer), buffer_length,
                                    static_cast<const uint8_t *>(pattern), pattern_length));
}
#endif
