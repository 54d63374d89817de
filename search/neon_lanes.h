// The first- and last-byte filter of pair_scan.h at 32 window starts on
// AArch64: two NEON registers of starts and two of ends, compared with the
// pattern's first and last bytes. NEON has no gather of sign bits, so the
// 32 results become a mask by weighting each byte with its bit within 8 and
// adding neighbours three times (ADDP), which leaves the four mask bytes in
// order in the low word. Internal linkage, like pair_scan.h.
#ifndef QUORLIN_SEARCH_NEON_LANES_H
#define QUORLIN_SEARCH_NEON_LANES_H

#include <arm_neon.h>

#include "search/pair_scan.h"

namespace {

struct NeonLanes {
  static constexpr int64_t kLanes = 32;
  using Vector = uint8x16_t;
  static Vector Broadcast(uint8_t byte) { return vdupq_n_u8(byte); }
  static uint32_t FirstAndLast(const uint8_t *at, Vector first, Vector last, int64_t m) {
    const uint8x16x2_t starts = vld1q_u8_x2(at), ends = vld1q_u8_x2(at + m - 1);
    const uint8x16_t low = vandq_u8(vceqq_u8(starts.val[0], first), vceqq_u8(ends.val[0], last));
    const uint8x16_t high = vandq_u8(vceqq_u8(starts.val[1], first), vceqq_u8(ends.val[1], last));
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t sums = vpaddq_u8(vandq_u8(low, weights), vandq_u8(high, weights));
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u32(vreinterpretq_u32_u8(sums), 0);
  }
};

}  // namespace

#endif
