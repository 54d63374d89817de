// The 128-bit steps of folding the pair message by carry-less
// multiplication on AArch64 (PMULL and PMULL2), for TwoLaneCrcPmull and
// TwoLaneCrcPmullEor3: the same message, constants and single reduction as
// the x86 routines (pair_fold.h), with NEON's own ways to the same
// registers. LD2 splits 32 bytes of data into their first and second bytes
// of each pair at once, so a block of message is one load, one XOR and one
// TBL that turns it big-endian.
//
// Everything here has internal linkage: each including file compiles its own
// copy with its own extensions, so a routine for a processor without SHA3
// can never be linked to a copy built with it.
#ifndef QUORLIN_CHECKSUM_PAIR_FOLD_PMULL_H
#define QUORLIN_CHECKSUM_PAIR_FOLD_PMULL_H

#include <arm_neon.h>

#include "checksum/fold_constants.h"
#include "checksum/pair_lane.h"

namespace quorlin_crc {
namespace {

constexpr uint64_t kBarrett = BarrettQuotient();

using V = uint64x2_t;

inline V Pair64(uint64_t low, uint64_t high) {
  return vcombine_u64(vcreate_u64(low), vcreate_u64(high));
}

// The multipliers that carry a 128-bit remainder forward by d bits: the
// high half by x^(d+64), the low half by x^d.
template <int d>
inline V FoldBy() {
  return Pair64(kXTo<d>, kXTo<d + 64>);
}

inline V MulLow(V a, V b) {
  return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(vreinterpretq_p64_u64(a), 0),
                                          vgetq_lane_p64(vreinterpretq_p64_u64(b), 0)));
}
inline V MulHigh(V a, V b) {
  return vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(a), vreinterpretq_p64_u64(b)));
}
inline uint64_t Mul64(uint64_t a, uint64_t b) {
  return vgetq_lane_u64(vreinterpretq_u64_p128(vmull_p64(a, b)), 0);
}

// Three-way XOR: EOR3 where the processor has SHA3, two EORs elsewhere.
struct TwoEor {
  static inline V Xor3(V a, V b, V c) { return veorq_u64(veorq_u64(a, b), c); }
};

// x * x^d folded onto the next block b: at most 96 bits from x, plus b.
template <typename X>
inline V FoldOnto(V x, V k, V b) {
  return X::Xor3(MulLow(x, k), MulHigh(x, k), b);
}

// The 16 message bytes of 32 bytes of data, data[2i] ^ data[2i + 1], as one
// big-endian number (the first the most significant).
alignas(16) constexpr uint8_t kReverse[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

inline V Block(const uint8_t *p, uint8x16_t reverse) {
  const uint8x16x2_t split = vld2q_u8(p);
  return vreinterpretq_u64_u8(vqtbl1q_u8(veorq_u8(split.val[0], split.val[1]), reverse));
}

inline uint8x16_t Reverse() { return vld1q_u8(kReverse); }

// x * x^32 mod P for a 128-bit x: fold to 64 bits, then Barrett.
inline uint32_t Reduce(V x) {
  const uint64_t low = vgetq_lane_u64(x, 0), high = vgetq_lane_u64(x, 1);
  // high * x^96 + low * x^32: at most 96 bits, as y_high:y_low.
  const V product = vreinterpretq_u64_p128(vmull_p64(high, kXTo<96>));
  const uint64_t y_low = vgetq_lane_u64(product, 0) ^ (low << 32);
  const uint64_t y_high = vgetq_lane_u64(product, 1) ^ (low >> 32);
  // bits 64-95 by x^64, onto bits 0-63.
  const uint64_t z = Mul64(y_high, kXTo<64>) ^ y_low;
  // q = floor(floor(z / x^32) * mu / x^32) is floor(z / P); z - q*P is the remainder.
  const uint64_t q = Mul64(z >> 32, kBarrett) >> 32;
  return static_cast<uint32_t>(z ^ Mul64(q, kFullPolynomial));
}

// Byte shuffles: the 16 bytes from offset 16 - r move a register up by r
// bytes; those from offset 32 - r move its top r bytes to the bottom. TBL
// gives 0 for an index of 16 or more.
alignas(16) constexpr uint8_t kShiftPatterns[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

inline V Shuffle(V x, int offset) {
  return vreinterpretq_u64_u8(
      vqtbl1q_u8(vreinterpretq_u8_u64(x), vld1q_u8(kShiftPatterns + offset)));
}

// The remainder x followed by the message's last r (1 to 15) bytes, which
// are the low r bytes of `last` (its final 16 bytes): x * x^(8r) plus
// those bytes. The r bytes pushed out of the top are folded back in.
template <typename X>
inline V Extend(V x, V last, int r, V fold128) {
  const V shifted = Shuffle(x, 16 - r);
  const V out_of_top = Shuffle(x, 32 - r);
  // The low r bytes of `last`: those whose index is below r.
  const uint8x16_t index = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint8x16_t keep_low = vcltq_u8(index, vdupq_n_u8(static_cast<uint8_t>(r)));
  const V tail = vandq_u64(last, vreinterpretq_u64_u8(keep_low));
  return FoldOnto<X>(out_of_top, fold128, veorq_u64(shifted, tail));
}

// The lane value of the remainder x followed by the pairs from p to end
// (any number; the callers leave only a few blocks): whole 16-byte blocks of
// message one at a time, then the last bytes through a block that ends
// where the pairs end. x must cover at least 16 message bytes, so that the
// last 32 bytes of data all lie in the pairs.
template <typename X>
inline uint32_t FinishFolded(V x, const uint8_t *p, const uint8_t *end, uint8x16_t reverse) {
  const V fold128 = FoldBy<128>();
  for (; end - p >= 32; p += 32) x = FoldOnto<X>(x, fold128, Block(p, reverse));
  if (const int left = static_cast<int>(end - p) / 2; left != 0) {
    x = Extend<X>(x, Block(end - 32, reverse), left, fold128);
  }
  return Reduce(x);
}

// The block path needs one whole 16-byte block of message; shorter data
// goes through the table routine.
constexpr uint32_t kShortestFolded = 32;

// The pair message folded 128 bytes of data per round into four remainders.
template <typename X>
inline void FoldPairs(uint32_t *running, const uint8_t *p, uint32_t count) {
  const uint32_t lane = PairLaneStart(*running, &p, count);
  const uint8_t *const end = p + (count & ~uint32_t{1});
  const uint8x16_t reverse = Reverse();
  // A start value enters as the message's first 32 bits.
  const V start = Pair64(0, uint64_t{lane} << 32);
  V x;
  if (end - p >= 128) {
    V x0 = veorq_u64(Block(p, reverse), start), x1 = Block(p + 32, reverse),
      x2 = Block(p + 64, reverse), x3 = Block(p + 96, reverse);
    p += 128;
    const V fold512 = FoldBy<512>();
    for (; end - p >= 128; p += 128) {
      x0 = FoldOnto<X>(x0, fold512, Block(p, reverse));
      x1 = FoldOnto<X>(x1, fold512, Block(p + 32, reverse));
      x2 = FoldOnto<X>(x2, fold512, Block(p + 64, reverse));
      x3 = FoldOnto<X>(x3, fold512, Block(p + 96, reverse));
    }
    x = FoldOnto<X>(x0, FoldBy<384>(),
                    FoldOnto<X>(x1, FoldBy<256>(), FoldOnto<X>(x2, FoldBy<128>(), x3)));
  } else {
    x = veorq_u64(Block(p, reverse), start);
    p += 32;
  }
  *running = FinishFolded<X>(x, p, end, reverse);
}

}  // namespace
}  // namespace quorlin_crc

#endif
