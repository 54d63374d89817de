// The two-lane CRC by carry-less multiplication. As in the table routine,
// the XOR of the two lanes is one lane over the XOR of each pair of bytes;
// that message, 16 bytes from every 32 of data, is folded 64 bytes per round
// into four 128-bit remainders and reduced once at the end.
#include <immintrin.h>

#include "checksum/pair_lane.h"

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

// The 16 message bytes of 32 bytes of data, data[2i] ^ data[2i + 1], as one
// big-endian number (the first the most significant), so that the message
// reads as one polynomial from the top down.
inline __m128i Block(const uint8_t *p) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
  const __m128i a = _mm_and_si128(_mm_xor_si128(first, _mm_srli_epi16(first, 8)), low_bytes);
  const __m128i b = _mm_and_si128(_mm_xor_si128(second, _mm_srli_epi16(second, 8)), low_bytes);
  return _mm_shuffle_epi8(_mm_packus_epi16(a, b), reverse);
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

// The remainder x followed by the message's last r (1 to 15) bytes, which
// are the low r bytes of `last` (its final 16 bytes): x * x^(8r) plus
// those bytes. The r bytes pushed out of the top are folded back in.
inline __m128i Extend(__m128i x, __m128i last, int r, __m128i fold128) {
  const __m128i shifted = _mm_shuffle_epi8(x, Pattern(16 - r));
  const __m128i out_of_top = _mm_shuffle_epi8(x, Pattern(32 - r));
  const __m128i keep_low =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(r)),
                     _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  return _mm_xor_si128(_mm_xor_si128(shifted, _mm_and_si128(last, keep_low)),
                       Fold(out_of_top, fold128));
}

}  // namespace

// The block path needs one whole 16-byte block of message; shorter data
// goes through the table routine, which is about as quick there.
constexpr uint32_t kShortestFolded = 32;

extern "C" void QUORLIN_REGCALL TwoLaneCrcClmul(uint32_t *running, const void *data,
                                                uint32_t count) {
  if (count < kShortestFolded) {
    TwoLaneCrc(running, data, count);
    return;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  const uint32_t lane = quorlin_crc::PairLaneStart(*running, &p, count);
  const uint8_t *const end = p + (count & ~uint32_t{1});
  const __m128i fold128 = FoldBy<128>();
  // A start value enters as the message's first 32 bits.
  const __m128i start = _mm_set_epi32(static_cast<int>(lane), 0, 0, 0);

  __m128i x;
  if (end - p >= 128) {
    __m128i x0 = _mm_xor_si128(Block(p), start), x1 = Block(p + 32), x2 = Block(p + 64),
            x3 = Block(p + 96);
    p += 128;
    const __m128i fold512 = FoldBy<512>();
    for (; end - p >= 128; p += 128) {
      x0 = _mm_xor_si128(Fold(x0, fold512), Block(p));
      x1 = _mm_xor_si128(Fold(x1, fold512), Block(p + 32));
      x2 = _mm_xor_si128(Fold(x2, fold512), Block(p + 64));
      x3 = _mm_xor_si128(Fold(x3, fold512), Block(p + 96));
    }
    x = _mm_xor_si128(_mm_xor_si128(Fold(x0, FoldBy<384>()), Fold(x1, FoldBy<256>())),
                      _mm_xor_si128(Fold(x2, fold128), x3));
  } else {
    x = _mm_xor_si128(Block(p), start);
    p += 32;
  }
  for (; end - p >= 32; p += 32) x = _mm_xor_si128(Fold(x, fold128), Block(p));
  if (const int left = static_cast<int>(end - p) / 2; left != 0) {
    // The last 32 bytes end where the pairs end, so all of them are data.
    x = Extend(x, Block(end - 32), left, fold128);
  }
  *running = Reduce(x);
}
