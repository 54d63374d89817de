// The two-lane CRC by carry-less multiplication on 256-bit registers
// (VPCLMULQDQ): each register holds two 128-bit remainders, and the pair
// message is folded 128 bytes per round into eight of them, four registers.
// The multiplier takes one of these instructions every other cycle whatever
// their width, so the round is bound by its eight multiplications; four
// registers keep enough independent folds in flight (six or eight ran no
// faster, two slower).
#include "checksum/pair_fold.h"

namespace {

using quorlin_crc::FinishFolded;
using quorlin_crc::Fold;
using quorlin_crc::kXTo;

// FoldBy<d> for both halves.
template <int d>
inline __m256i FoldBy256() {
  return _mm256_set_epi64x(static_cast<int64_t>(kXTo<d + 64>), static_cast<int64_t>(kXTo<d>),
                           static_cast<int64_t>(kXTo<d + 64>), static_cast<int64_t>(kXTo<d>));
}

// Both remainders of x carried forward by the bits k was made for.
inline __m256i Fold256(__m256i x, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x11),
                          _mm256_clmulepi64_epi128(x, k, 0x00));
}

// The 32 message bytes of 64 bytes of data as two big-endian 16-byte
// blocks, the first in the low half. Split as in the 128-bit block, each 16
// bytes of data give 8 message bytes in the half they were loaded into; one
// permutation across the halves puts each block's two halves together.
inline __m256i Block256(const uint8_t *p, __m256i split) {
  const __m256i first =
      _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), split);
  const __m256i second =
      _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), split);
  // Message bytes 0-7 and 16-23 in the low half, 8-15 and 24-31 in the high one.
  const __m256i pairs =
      _mm256_xor_si256(_mm256_unpacklo_epi64(first, second), _mm256_unpackhi_epi64(first, second));
  return _mm256_permute4x64_epi64(pairs, _MM_SHUFFLE(1, 3, 0, 2));
}

// x's two remainders as one: the low half comes first in the message.
inline __m128i Join(__m256i x) {
  return _mm_xor_si128(Fold(_mm256_castsi256_si128(x), quorlin_crc::FoldBy<128>()),
                       _mm256_extracti128_si256(x, 1));
}

}  // namespace

// One whole 256-bit block of message; shorter data goes to the 128-bit routine.
constexpr uint32_t kShortestWide = 64;

extern "C" void QUORLIN_REGCALL TwoLaneCrcVclmul(uint32_t *running, const void *data,
                                                 uint32_t count) {
  if (count < kShortestWide) {
    TwoLaneCrcClmul(running, data, count);
    return;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  const uint32_t lane = quorlin_crc::PairLaneStart(*running, &p, count);
  const uint8_t *const end = p + (count & ~uint32_t{1});
  const __m256i split = _mm256_broadcastsi128_si256(quorlin_crc::SplitPairs());
  // A start value enters as the message's first 32 bits.
  const __m256i start = _mm256_set_epi32(0, 0, 0, 0, static_cast<int>(lane), 0, 0, 0);
  const __m256i fold256 = FoldBy256<256>();

  __m256i x;
  if (end - p >= 256) {
    __m256i x0 = _mm256_xor_si256(Block256(p, split), start), x1 = Block256(p + 64, split),
            x2 = Block256(p + 128, split), x3 = Block256(p + 192, split);
    p += 256;
    const __m256i fold1024 = FoldBy256<1024>();
    for (; end - p >= 256; p += 256) {
      x0 = _mm256_xor_si256(Fold256(x0, fold1024), Block256(p, split));
      x1 = _mm256_xor_si256(Fold256(x1, fold1024), Block256(p + 64, split));
      x2 = _mm256_xor_si256(Fold256(x2, fold1024), Block256(p + 128, split));
      x3 = _mm256_xor_si256(Fold256(x3, fold1024), Block256(p + 192, split));
    }
    const __m256i fold512 = FoldBy256<512>();
    x2 = _mm256_xor_si256(Fold256(x0, fold512), x2);
    x3 = _mm256_xor_si256(Fold256(x1, fold512), x3);
    x = _mm256_xor_si256(Fold256(x2, fold256), x3);
  } else {
    x = _mm256_xor_si256(Block256(p, split), start);
    p += 64;
  }
  for (; end - p >= 64; p += 64) x = _mm256_xor_si256(Fold256(x, fold256), Block256(p, split));
  *running = FinishFolded(Join(x), p, end, _mm256_castsi256_si128(split));
}
