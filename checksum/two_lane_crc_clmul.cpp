// The two-lane CRC by carry-less multiplication on 128-bit registers: the
// pair message folded 64 bytes per round into four remainders.
#include "checksum/pair_fold.h"

namespace {

using quorlin_crc::Block;
using quorlin_crc::FinishFolded;
using quorlin_crc::Fold;
using quorlin_crc::FoldBy;
using quorlin_crc::PairLaneStart;
using quorlin_crc::SplitPairs;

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
  const uint32_t lane = PairLaneStart(*running, &p, count);
  const uint8_t *const end = p + (count & ~uint32_t{1});
  const __m128i split = SplitPairs();
  // A start value enters as the message's first 32 bits.
  const __m128i start = _mm_set_epi32(static_cast<int>(lane), 0, 0, 0);

  __m128i x;
  if (end - p >= 128) {
    __m128i x0 = _mm_xor_si128(Block(p, split), start), x1 = Block(p + 32, split),
            x2 = Block(p + 64, split), x3 = Block(p + 96, split);
    p += 128;
    const __m128i fold512 = FoldBy<512>();
    for (; end - p >= 128; p += 128) {
      x0 = _mm_xor_si128(Fold(x0, fold512), Block(p, split));
      x1 = _mm_xor_si128(Fold(x1, fold512), Block(p + 32, split));
      x2 = _mm_xor_si128(Fold(x2, fold512), Block(p + 64, split));
      x3 = _mm_xor_si128(Fold(x3, fold512), Block(p + 96, split));
    }
    x = _mm_xor_si128(_mm_xor_si128(Fold(x0, FoldBy<384>()), Fold(x1, FoldBy<256>())),
                      _mm_xor_si128(Fold(x2, FoldBy<128>()), x3));
  } else {
    x = _mm_xor_si128(Block(p, split), start);
    p += 32;
  }
  *running = FinishFolded(x, p, end, split);
}
