// The two-lane CRC by carry-less multiplication on 512-bit registers
// (VPCLMULQDQ with AVX-512): each register holds four 128-bit remainders,
// and the pair message is folded 512 bytes of data per round into sixteen
// of them, four registers.
//
// 128 bytes of data give one register of message, 64 bytes, with four
// shuffles: one byte shuffle per 64 bytes puts, in each 16-byte lane, the
// first bytes of its pairs into one 64-bit half and the second bytes into
// the other, and two qword permutations across both registers gather the
// first halves and the second halves in message order; their XOR is the
// message. The 256-bit routine spends ten shuffles on the same 64 message
// bytes, and twice the multiplications.
#include "arch/x86/avx512_intrinsics.h"
#include "checksum/pair_fold.h"

namespace {

using quorlin_crc::FinishFolded;
using quorlin_crc::kXTo;

// FoldBy<d> for all four remainders.
template <int d>
inline __m512i FoldBy512() {
  return _mm512_broadcast_i32x4(quorlin_crc::FoldBy<d>());
}

// The 64-bit halves of the two shuffled registers (the first's 0-7, the
// second's 8-15) that make message qwords 0-7, each 16-byte block's first
// qword in its high half: qword 2k of the data's first bytes is at 2k
// whichever register holds it, its second bytes at 2k + 1.
alignas(64) constexpr int64_t kFirstBytes[8] = {2, 0, 6, 4, 10, 8, 14, 12};
alignas(64) constexpr int64_t kSecondBytes[8] = {3, 1, 7, 5, 11, 9, 15, 13};

struct Split {
  __m512i bytes, first, second;
};

inline Split MakeSplit() {
  return {_mm512_broadcast_i32x4(quorlin_crc::SplitPairs()),
          _mm512_load_si512(reinterpret_cast<const void *>(kFirstBytes)),
          _mm512_load_si512(reinterpret_cast<const void *>(kSecondBytes))};
}

// The 64 message bytes of the 128 bytes at p, four big-endian 16-byte
// blocks, the first in the low lane.
inline __m512i Block512(const uint8_t *p, const Split &s) {
  const __m512i low = _mm512_shuffle_epi8(_mm512_loadu_si512(p), s.bytes);
  const __m512i high = _mm512_shuffle_epi8(_mm512_loadu_si512(p + 64), s.bytes);
  return _mm512_xor_si512(_mm512_permutex2var_epi64(low, s.first, high),
                          _mm512_permutex2var_epi64(low, s.second, high));
}

// The four remainders of x carried forward by k's distance, plus the
// message m: the message is ready long before the products, so the chain
// from one round's remainders to the next has one XOR (of three) after them.
inline __m512i FoldIn(__m512i x, __m512i k, __m512i m) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x11),
                                   _mm512_clmulepi64_epi128(x, k, 0x00), m, 0x96);
}

inline __m512i Fold512(__m512i x, __m512i k) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x11),
                          _mm512_clmulepi64_epi128(x, k, 0x00));
}

// x's four remainders as one 128-bit value: lane i is carried forward by the
// 16-byte blocks after it, 384, 256, 128 and 0 bits (by 0: its high half
// times x^64, its low half as it is), and the four are added.
inline __m128i Join(__m512i x) {
  const __m512i k =
      _mm512_set_epi64(static_cast<int64_t>(kXTo<64>), 1, static_cast<int64_t>(kXTo<192>),
                       static_cast<int64_t>(kXTo<128>), static_cast<int64_t>(kXTo<320>),
                       static_cast<int64_t>(kXTo<256>), static_cast<int64_t>(kXTo<448>),
                       static_cast<int64_t>(kXTo<384>));
  const __m512i y = Fold512(x, k);
  const __m256i z = _mm256_xor_si256(_mm512_castsi512_si256(y), _mm512_extracti64x4_epi64(y, 1));
  return _mm_xor_si128(_mm256_castsi256_si128(z), _mm256_extracti128_si256(z, 1));
}

}  // namespace

// One whole register of message; shorter data goes to the 256-bit routine.
constexpr uint32_t kShortestWide = 128;

extern "C" void QUORLIN_REGCALL TwoLaneCrcAvx512Vclmul(uint32_t *running, const void *data,
                                                       uint32_t count) {
  if (count < kShortestWide) {
    TwoLaneCrcVclmul(running, data, count);
    return;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  const uint32_t lane = quorlin_crc::PairLaneStart(*running, &p, count);
  const uint8_t *const end = p + (count & ~uint32_t{1});
  const Split s = MakeSplit();
  // A start value enters as the message's first 32 bits: the top of lane 0.
  const __m512i start = _mm512_maskz_set1_epi32(0x0008, static_cast<int>(lane));
  const __m512i fold512 = FoldBy512<512>();

  __m512i x;
  if (end - p >= 512) {
    __m512i x0 = _mm512_xor_si512(Block512(p, s), start), x1 = Block512(p + 128, s),
            x2 = Block512(p + 256, s), x3 = Block512(p + 384, s);
    p += 512;
    const __m512i fold2048 = FoldBy512<2048>();
    for (; end - p >= 512; p += 512) {
      x0 = FoldIn(x0, fold2048, Block512(p, s));
      x1 = FoldIn(x1, fold2048, Block512(p + 128, s));
      x2 = FoldIn(x2, fold2048, Block512(p + 256, s));
      x3 = FoldIn(x3, fold2048, Block512(p + 384, s));
    }
    const __m512i fold1024 = FoldBy512<1024>();
    x2 = _mm512_xor_si512(Fold512(x0, fold1024), x2);
    x3 = _mm512_xor_si512(Fold512(x1, fold1024), x3);
    x = _mm512_xor_si512(Fold512(x2, fold512), x3);
  } else {
    x = _mm512_xor_si512(Block512(p, s), start);
    p += 128;
  }
  for (; end - p >= 128; p += 128) x = FoldIn(x, fold512, Block512(p, s));
  *running = FinishFolded(Join(x), p, end, quorlin_crc::SplitPairs());
}
