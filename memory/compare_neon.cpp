// 16-byte NEON loads, four to an instruction and eight to a step (128 bytes). As in CompareAvx2
// every load lies inside both ranges: short ranges take first and last pieces that overlap, and the
// bytes after the last whole step are covered by one more step that ends at the range's end. A
// step's differences are ORed into one register and narrowed with saturation to 64 bits, which stay
// nonzero whenever any byte differed, so the test is one move to a general register.
#if defined(__aarch64__)
#include <arm_neon.h>

#include "memory/compare.h"
#include "memory/compare_words.h"

namespace {

QUORLIN_ALWAYS_INLINE uint8x16_t Diff16(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return veorq_u8(vld1q_u8(a + at), vld1q_u8(b + at));
}

QUORLIN_ALWAYS_INLINE bool Zero(uint8x16_t v) {
  return vget_lane_u64(vreinterpret_u64_u32(vqmovn_u64(vreinterpretq_u64_u8(v))), 0) == 0;
}

// 64 bytes from a and b, four units to a load.
QUORLIN_ALWAYS_INLINE uint8x16_t Diff64(const uint8_t *a, const uint8_t *b) {
  const uint8x16x4_t x = vld1q_u8_x4(a), y = vld1q_u8_x4(b);
  return vorrq_u8(vorrq_u8(veorq_u8(x.val[0], y.val[0]), veorq_u8(x.val[1], y.val[1])),
                  vorrq_u8(veorq_u8(x.val[2], y.val[2]), veorq_u8(x.val[3], y.val[3])));
}

}  // namespace

extern "C" uint8_t QUORLIN_REGCALL CompareNeon(const void *first, const void *second,
                                               uint32_t count) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t n = count;
  if (n < 8) return n != 0 && EqualBelow8(a, b, n);
  if (n <= 16) return (DiffAt<uint64_t>(a, b, 0) | DiffAt<uint64_t>(a, b, n - 8)) == 0;
  if (n <= 32) return Zero(vorrq_u8(Diff16(a, b, 0), Diff16(a, b, n - 16)));
  if (n <= 64) {
    return Zero(vorrq_u8(vorrq_u8(Diff16(a, b, 0), Diff16(a, b, 16)),
                         vorrq_u8(Diff16(a, b, n - 32), Diff16(a, b, n - 16))));
  }
  if (n <= 128) return Zero(vorrq_u8(Diff64(a, b), Diff64(a + n - 64, b + n - 64)));
  const uint8_t *const a_last = a + n - 128, *const b_last = b + n - 128;
  for (; a < a_last; a += 128, b += 128) {
    if (!Zero(vorrq_u8(Diff64(a, b), Diff64(a + 64, b + 64)))) return 0;
  }
  return Zero(vorrq_u8(Diff64(a_last, b_last), Diff64(a_last + 64, b_last + 64)));
}
#endif
