// The normaliser on AArch64 with 32 bytes sorted, and searched for "%", at
// once: kept characters by two TBL look-ups on each byte's nibbles, line
// feeds by a compare, the kept bytes of each 8-byte group packed together by
// one more TBL. NEON has no gather of sign bits, so the per-byte results
// become bit masks by weighting each byte with its bit within 8 and adding
// neighbours (ADDP); the kept and the line-feed masks share those adds.
#if defined(__aarch64__)
#include <arm_neon.h>

#include "text/copy.h"
#include "text/normalize.h"
#include "text/pack_table.h"

namespace {

// Bit i of each byte group's sum: byte i of the group.
inline uint8x16_t Weights() {
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  return weights;
}

// The offset of the first set byte of a compare result within its 16 bytes,
// or 16 when there is none: each byte narrowed to 4 bits of one word.
inline uint32_t FirstSet(uint8x16_t hits) {
  const uint64_t nibbles =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hits), 4)), 0);
  return nibbles == 0 ? 16 : static_cast<uint32_t>(__builtin_ctzll(nibbles)) / 4;
}

uint32_t FindPercentNeon(const uint8_t *p, uint32_t n) {
  if (n < 16) return FindPercent(p, n);
  const uint8x16_t percent = vdupq_n_u8('%');
  // The last block ends at the range's end, overlapping the one before, so
  // nothing past the range is read.
  for (uint32_t i = 0;; i += 16) {
    if (i > n - 16) i = n - 16;
    const uint32_t at = FirstSet(vceqq_u8(vld1q_u8(p + i), percent));
    if (at != 16) return i + at;
    if (i == n - 16) return n;
  }
}

// 16 bytes at a time: a block without "%" is stored whole (loaded before it
// is stored, so a destination below the source may overlap it), the one with
// its first "%" up to that byte; fewer than 16 left go the scalar way.
uint32_t CopyToPercentNeon(const uint8_t *source, uint8_t *destination, uint32_t n) {
  if (destination == source) return FindPercentNeon(source, n);
  const uint8x16_t percent = vdupq_n_u8('%');
  uint32_t i = 0;
  for (; n - i >= 16; i += 16) {
    const uint8x16_t v = vld1q_u8(source + i);
    const uint32_t at = FirstSet(vceqq_u8(v, percent));
    if (at != 16) {
      CopyShort(destination + i, source + i, at);
      return i + at;
    }
    vst1q_u8(destination + i, v);
  }
  return i + CopyToPercent(source + i, destination + i, n - i);
}

// count zero bytes at p: 64 a store from 64 on, the last store ending at the
// end; shorter counts by two stores that may overlap. Nothing outside the
// count bytes is written.
void ZeroNeon(uint8_t *p, uint32_t count) {
  const uint8x16_t zero = vdupq_n_u8(0);
  if (count >= 64) {
    const uint8x16x4_t zeros = {{zero, zero, zero, zero}};
    for (uint32_t i = 0; count - i > 64; i += 64) vst1q_u8_x4(p + i, zeros);
    vst1q_u8_x4(p + count - 64, zeros);
  } else if (count >= 16) {
    vst1q_u8(p, zero);
    if (count > 32) vst1q_u8(p + 16, zero);
    if (count > 48) vst1q_u8(p + 32, zero);
    vst1q_u8(p + count - 16, zero);
  } else if (count >= 8) {
    vst1_u8(p, vget_low_u8(zero));
    vst1_u8(p + count - 8, vget_low_u8(zero));
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      p[i] = 0;
      __asm__("" ::: "memory");  // a byte loop, never a call of memset
    }
  }
}

// The characters of 16 bytes made upper case, and which bytes are kept and
// which are line feeds.
struct Sorted {
  uint8x16_t upper, kept, feeds;
};

inline Sorted Sort16(uint8x16_t v) {
  // Kept or not by the byte's two nibbles: a byte is kept when the bits its
  // high nibble selects meet those its low nibble has. 1: the high nibble 2,
  // where " ' ( ) and + are dropped; 2: 3 to 5, all kept; 4: 6, where ` is
  // dropped; 8: 7, where 0x7F is dropped. Nothing else is kept.
  const uint8x16_t by_high = {0, 0, 1, 2, 2, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8x16_t by_low = {10, 15, 14, 15, 15, 15, 15, 14, 14, 14, 15, 14, 15, 15, 15, 7};
  const uint8x16_t meet = vandq_u8(vqtbl1q_u8(by_high, vshrq_n_u8(v, 4)),
                                   vqtbl1q_u8(by_low, vandq_u8(v, vdupq_n_u8(0x0F))));
  // a to z: v - 'a' below 26.
  const uint8x16_t lower = vcltq_u8(vsubq_u8(v, vdupq_n_u8('a')), vdupq_n_u8(26));
  return {vsubq_u8(v, vandq_u8(lower, vdupq_n_u8(0x20))), vtstq_u8(meet, meet),
          vceqq_u8(v, vdupq_n_u8('\n'))};
}

uint32_t ClassifyBlockNeon(const uint8_t *p, uint8_t *chars, uint32_t *breaks) {
  const uint8x16x2_t v = vld1q_u8_x2(p);
  const Sorted low = Sort16(v.val[0]), high = Sort16(v.val[1]);
  const uint8x16_t w = Weights();
  const uint8x16_t kept_sums = vpaddq_u8(vandq_u8(low.kept, w), vandq_u8(high.kept, w));
  const uint8x16_t feed_sums = vpaddq_u8(vandq_u8(low.feeds, w), vandq_u8(high.feeds, w));
  uint8x16_t sums = vpaddq_u8(kept_sums, feed_sums);
  sums = vpaddq_u8(sums, sums);
  // Bytes 0 to 3: the kept mask; 4 to 7: the line-feed mask.
  const uint64_t masks = vgetq_lane_u64(vreinterpretq_u64_u8(sums), 0);
  const auto kept = static_cast<uint32_t>(masks);
  auto feeds = static_cast<uint32_t>(masks >> 32);
  if (kept == ~0u) {
    vst1q_u8_x2(chars, {{low.upper, high.upper}});
    *breaks = 0;
    return 32;
  }
  // Each 8-byte group packed to the front of its place in chars; a group
  // writes 8 bytes, which the next overwrites from its first kept byte on.
  const uint8x8_t eight = vdup_n_u8(8);
  uint32_t count = 0;
  auto pack = [&](uint8x16_t half, uint32_t m, bool upper_group) {
    uint8x8_t index = vld1_u8(kPack.index[m]);
    if (upper_group) index = vadd_u8(index, eight);
    vst1_u8(chars + count, vqtbl1_u8(half, index));
    count += kPack.count[m];
  };
  pack(low.upper, kept & 0xFF, false);
  pack(low.upper, (kept >> 8) & 0xFF, true);
  pack(high.upper, (kept >> 16) & 0xFF, false);
  pack(high.upper, kept >> 24, true);
  uint32_t at = 0;
  while (feeds != 0) {
    const auto b = static_cast<uint32_t>(__builtin_ctz(feeds));
    feeds &= feeds - 1;
    at |= 1u << __builtin_popcount(kept & ((1u << b) - 1));
  }
  *breaks = at;
  return count;
}

const NormalizePieces kNeonPieces = {ZeroNeon, CopyToPercentNeon, ClassifyBlockNeon, nullptr};

}  // namespace

extern "C" uint32_t QUORLIN_STDCALL NormalizeNeon(uint8_t *output, const uint8_t *input,
                                                  uint32_t *line_starts, uint8_t **lines,
                                                  uint32_t *line_count, uint32_t *total,
                                                  uint32_t input_length, uint32_t capacity) {
  return NormalizeWith(&kNeonPieces, output, input, line_starts, lines, line_count, total,
                       input_length, capacity);
}
#endif
