// The 128-bit steps of folding the pair message by carry-less
// multiplication, shared by the PCLMULQDQ and VPCLMULQDQ routines. As in the
// table routine, the XOR of the two lanes is one lane over the XOR of each
// pair of bytes; that message, 16 bytes from every 32 of data, is folded into
// 128-bit remainders and reduced once at the end.
//
// Everything here has internal linkage: each including file compiles its own
// copy with its own instruction sets, so a routine for a processor without
// AVX2 can never be linked to a copy built with it.
#ifndef QUORLIN_CHECKSUM_PAIR_FOLD_H
#define QUORLIN_CHECKSUM_PAIR_FOLD_H

#include <immintrin.h>

#include "checksum/fold_constants.h"
#include "checksum/pair_lane.h"

namespace quorlin_crc {
namespace {

// The multipliers that carry a 128-bit remainder forward by d bits: the
// high half by x^(d+64), the low half by x^d.
template <int d>
inline __m128i FoldBy() {
  return _mm_set_epi64x(static_cast<int64_t>(kXTo<d + 64>), static_cast<int64_t>(kXTo<d>));
}

constexpr uint64_t kBarrett = BarrettQuotient();

// x * x^d, congruent modulo P; at most 96 bits.
inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

// Within 16 bytes of data: the even bytes into the low half and the odd
// ones into the high half, each half's first byte its most significant.
alignas(16) constexpr uint8_t kSplitPairs[16] = {14, 12, 10, 8, 6, 4, 2, 0,
                                                 15, 13, 11, 9, 7, 5, 3, 1};

inline __m128i SplitPairs() {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(kSplitPairs));
}

// The 16 message bytes of 32 bytes of data, data[2i] ^ data[2i + 1], as one
// big-endian number (the first the most significant), so that the message
// reads as one polynomial from the top down. Split, each 16 bytes of data
// hold the first bytes of their pairs in one half and the second bytes in
// the other; the XOR of the halves is their 8 message bytes.
inline __m128i Block(const uint8_t *p, __m128i split) {
  const __m128i first =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), split);
  const __m128i second =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), split);
  return _mm_xor_si128(_mm_unpacklo_epi64(second, first), _mm_unpackhi_epi64(second, first));
}

// x * x^32 mod P for a 128-bit x: fold to 64 bits, then Barrett.
inline uint32_t Reduce(__m128i x) {
  const __m128i k = _mm_set_epi64x(static_cast<int64_t>(kXTo<64>), static_cast<int64_t>(kXTo<96>));
  // high * x^96 + low * x^32: at most 96 bits.
  __m128i y = _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x01), _mm_slli_si128(_mm_move_epi64(x), 4));
  // bits 64-95 by x^64, onto bits 0-63.
  const __m128i z =
      _mm_xor_si128(_mm_clmulepi64_si128(_mm_srli_si128(y, 8), k, 0x10), _mm_move_epi64(y));
  const __m128i barrett =
      _mm_set_epi64x(static_cast<int64_t>(kFullPolynomial), static_cast<int64_t>(kBarrett));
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

// The lane value of the remainder x followed by the pairs from p to end
// (any number; the callers leave only a few blocks): whole 16-byte blocks of
// message one at a time, then the last bytes through a block that ends
// where the pairs end. x must cover at least 16 message
// bytes, so that the last 32 bytes of data all lie in the pairs.
inline uint32_t FinishFolded(__m128i x, const uint8_t *p, const uint8_t *end, __m128i split) {
  const __m128i fold128 = FoldBy<128>();
  for (; end - p >= 32; p += 32) x = _mm_xor_si128(Fold(x, fold128), Block(p, split));
  if (const int left = static_cast<int>(end - p) / 2; left != 0) {
    x = Extend(x, Block(end - 32, split), left, fold128);
  }
  return Reduce(x);
}

}  // namespace
}  // namespace quorlin_crc

#endif
