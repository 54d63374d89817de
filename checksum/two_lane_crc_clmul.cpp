// The two-lane CRC by carry-less multiplication. Each lane is an ordinary
// MSB-first CRC over every other byte, so after splitting the even bytes
// from the odd ones the lanes are two independent streams, each folded 64
// bytes per round into four 128-bit remainders and reduced once at the end.
#include <immintrin.h>

#include "checksum/crc.h"

namespace {

constexpr uint64_t kPolynomial = 0x104C11DB7;  // with its x^32 term

// x^k mod P.
constexpr uint64_t PowerOfX(int k) {
  uint64_t r = 1;
  for (int i = 0; i < k; ++i) {
    r <<= 1;
    if ((r >> 32) != 0) r ^= kPolynomial;
  }
  return r;
}

// floor(x^64 / P), the Barrett constant (33 bits).
constexpr uint64_t BarrettQuotient() {
  uint64_t remainder = 0, quotient = 0;
  for (int bit = 64; bit >= 0; --bit) {
    remainder = (remainder << 1) | (bit == 64 ? 1 : 0);
    if ((remainder >> 32) != 0) {
      remainder ^= kPolynomial;
      quotient |= uint64_t{1} << bit;
    }
  }
  return quotient;
}
static_assert(BarrettQuotient() == 0x104D101DF, "Barrett constant of 0x04C11DB7");

// The multipliers that carry a 128-bit remainder forward by d bits: the
// high half by x^(d+64), the low half by x^d.
struct FoldConstants {
  uint64_t low, high;
};
template <int d>
constexpr FoldConstants kFoldBy = {PowerOfX(d), PowerOfX(d + 64)};

template <int d>
inline __m128i FoldBy() {
  return _mm_set_epi64x(static_cast<int64_t>(kFoldBy<d>.high),
                        static_cast<int64_t>(kFoldBy<d>.low));
}

constexpr uint64_t kXTo64 = PowerOfX(64), kXTo96 = PowerOfX(96), kBarrett = BarrettQuotient();

// x * x^d, congruent modulo P; at most 96 bits.
inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

// 32 bytes in, one 16-byte block per lane out, each as a big-endian number
// (the lane's first byte the most significant) so that the message reads
// as one polynomial from the top down. Each load's even bytes go reversed
// into its high half, its odd bytes into its low half.
struct Blocks {
  __m128i even, odd;
};

inline __m128i Chunk(const uint8_t *p, __m128i order) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), order);
}

inline Blocks Split(const uint8_t *p, __m128i order) {
  const __m128i first = Chunk(p, order), second = Chunk(p + 16, order);
  return {_mm_unpackhi_epi64(second, first), _mm_unpacklo_epi64(second, first)};
}

// The round loop splits without moving qwords across halves, which would
// keep the shuffle unit as busy as the multiplier: chunks of 16 bytes are
// shuffled alternately with their even bytes into the high half and their
// odd bytes into the low half, and the other way round. A blend of two
// neighbours is then a whole lane block: chunks 2k and 2k + 1 give the even
// lane's block k, chunks 2k + 1 and 2k + 2 the odd lane's, so the odd lane
// runs 16 bytes behind.
// The high half of `high`, the low half of `low`.
inline __m128i Join(__m128i high, __m128i low) { return _mm_blend_epi16(low, high, 0xF0); }

// x * x^64 plus the 8 lane bytes in the high half of `chunk`.
inline __m128i Extend8(__m128i x, __m128i chunk, __m128i fold128) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, fold128, 0x01), _mm_alignr_epi8(x, chunk, 8));
}

// x * x^32 mod P for a 128-bit x: fold to 64 bits, then Barrett.
inline uint32_t Reduce(__m128i x) {
  const __m128i k = _mm_set_epi64x(static_cast<int64_t>(kXTo64), static_cast<int64_t>(kXTo96));
  // high * x^96 + low * x^32: at most 96 bits.
  __m128i y = _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x01), _mm_slli_si128(_mm_move_epi64(x), 4));
  // bits 64-95 by x^64, onto bits 0-63.
  const __m128i z =
      _mm_xor_si128(_mm_clmulepi64_si128(_mm_srli_si128(y, 8), k, 0x10), _mm_move_epi64(y));
  const __m128i barrett =
      _mm_set_epi64x(static_cast<int64_t>(kPolynomial), static_cast<int64_t>(kBarrett));
  // q = floor(floor(z / x^32) * mu / x^32) is floor(z / P); z - q*P is the remainder.
  const __m128i q = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(z, 32), barrett, 0x00), 32);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(z) ^
                               _mm_cvtsi128_si32(_mm_clmulepi64_si128(q, barrett, 0x10)));
}

// Byte shuffles: the 16 bytes from offset 16 - r move a register up by r
// bytes; those from offset 32 - r move its top r bytes to the bottom.
alignas(16) constexpr uint8_t kShiftPatterns[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

inline __m128i Pattern(int offset) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShiftPatterns + offset));
}

// The remainder x of a lane followed by its last r (1 to 15) bytes, which
// are the low r bytes of `last` (the lane's final 16 bytes): x * x^(8r)
// plus those bytes. The r bytes pushed out of the top are folded back in.
inline __m128i Extend(__m128i x, __m128i last, int r, __m128i fold128) {
  const __m128i shifted = _mm_shuffle_epi8(x, Pattern(16 - r));
  const __m128i out_of_top = _mm_shuffle_epi8(x, Pattern(32 - r));
  const __m128i keep_low =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(r)),
                     _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  return _mm_xor_si128(_mm_xor_si128(shifted, _mm_and_si128(last, keep_low)),
                       Fold(out_of_top, fold128));
}

inline uint32_t Step(uint32_t lane, uint8_t byte) {
  return (lane << 8) ^ CrcTable[(lane >> 24) ^ byte];
}

}  // namespace

// The block path needs one whole 16-byte block per lane; shorter data goes
// through the table routine, which is about as quick there.
constexpr uint32_t kShortestFolded = 32;

extern "C" void QUORLIN_REGCALL TwoLaneCrcClmul(uint32_t *running, const void *data,
                                                uint32_t count) {
  if (count < kShortestFolded) {
    TwoLaneCrc(running, data, count);
    return;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  // Both lanes get the same number of bytes here; an odd last byte joins
  // the even lane at the end.
  const uint32_t paired = count & ~uint32_t{1};
  const uint8_t *const end = p + paired;
  const __m128i even_high = _mm_setr_epi8(15, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 0);
  const __m128i fold128 = FoldBy<128>();
  // The start value enters as the lanes' first 32 message bits.
  const __m128i start = _mm_set_epi32(static_cast<int>(*running), 0, 0, 0);

  __m128i even, odd;
  if (paired >= 144) {
    const __m128i odd_high = _mm_setr_epi8(14, 12, 10, 8, 6, 4, 2, 0, 15, 13, 11, 9, 7, 5, 3, 1);
    __m128i carry = Chunk(p, even_high);
    __m128i c1 = Chunk(p + 16, odd_high), c2 = Chunk(p + 32, even_high);
    __m128i c3 = Chunk(p + 48, odd_high), c4 = Chunk(p + 64, even_high);
    __m128i c5 = Chunk(p + 80, odd_high), c6 = Chunk(p + 96, even_high);
    __m128i c7 = Chunk(p + 112, odd_high), c8 = Chunk(p + 128, even_high);
    // The odd lane's first 8 bytes stand before its first block.
    const __m128i odd_head =
        _mm_xor_si128(_mm_move_epi64(carry), _mm_set_epi32(0, 0, static_cast<int>(*running), 0));
    __m128i e0 = _mm_xor_si128(Join(carry, c1), start), e1 = Join(c2, c3), e2 = Join(c4, c5),
            e3 = Join(c6, c7);
    __m128i o0 = _mm_xor_si128(Join(c1, c2), Fold(odd_head, fold128)), o1 = Join(c3, c4),
            o2 = Join(c5, c6), o3 = Join(c7, c8);
    carry = c8;
    p += 128;
    const __m128i fold512 = FoldBy<512>();
    for (; end - p >= 144; p += 128) {
      c1 = Chunk(p + 16, odd_high);
      c2 = Chunk(p + 32, even_high);
      c3 = Chunk(p + 48, odd_high);
      c4 = Chunk(p + 64, even_high);
      c5 = Chunk(p + 80, odd_high);
      c6 = Chunk(p + 96, even_high);
      c7 = Chunk(p + 112, odd_high);
      c8 = Chunk(p + 128, even_high);
      e0 = _mm_xor_si128(Fold(e0, fold512), Join(carry, c1));
      o0 = _mm_xor_si128(Fold(o0, fold512), Join(c1, c2));
      e1 = _mm_xor_si128(Fold(e1, fold512), Join(c2, c3));
      o1 = _mm_xor_si128(Fold(o1, fold512), Join(c3, c4));
      e2 = _mm_xor_si128(Fold(e2, fold512), Join(c4, c5));
      o2 = _mm_xor_si128(Fold(o2, fold512), Join(c5, c6));
      e3 = _mm_xor_si128(Fold(e3, fold512), Join(c6, c7));
      o3 = _mm_xor_si128(Fold(o3, fold512), Join(c7, c8));
      carry = c8;
    }
    const __m128i fold384 = FoldBy<384>(), fold256 = FoldBy<256>();
    even = _mm_xor_si128(_mm_xor_si128(Fold(e0, fold384), Fold(e1, fold256)),
                         _mm_xor_si128(Fold(e2, fold128), e3));
    odd = _mm_xor_si128(_mm_xor_si128(Fold(o0, fold384), Fold(o1, fold256)),
                        _mm_xor_si128(Fold(o2, fold128), o3));
    // The even lane catches up with the odd one: the even bytes of the
    // chunk at p, whose odd bytes ended the odd lane's last block.
    even = Extend8(even, carry, fold128);
    p += 16;
  } else {
    const Blocks b = Split(p, even_high);
    even = _mm_xor_si128(b.even, start);
    odd = _mm_xor_si128(b.odd, start);
    p += 32;
  }
  for (; end - p >= 32; p += 32) {
    const Blocks b = Split(p, even_high);
    even = _mm_xor_si128(Fold(even, fold128), b.even);
    odd = _mm_xor_si128(Fold(odd, fold128), b.odd);
  }
  if (const int left = static_cast<int>(end - p) / 2; left != 0) {
    // The last 32 bytes end where the pairs end, so all of them are data.
    const Blocks last = Split(end - 32, even_high);
    even = Extend(even, last.even, left, fold128);
    odd = Extend(odd, last.odd, left, fold128);
  }
  if (paired == count) {
    // The lanes are reduced together: the remainder is linear in the message.
    *running = Reduce(_mm_xor_si128(even, odd));
  } else {
    *running = Step(Reduce(even), end[0]) ^ Reduce(odd);
  }
}
