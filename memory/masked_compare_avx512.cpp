// The masked compare with AVX-512: each pair of mask words is the byte mask
// of two 64-byte loads, one from each block, and of their compare. A load
// reads only the bytes its mask selects, the others coming out as zero in
// both, so every mask word, whole, empty or mixed, costs the same, with no
// bit-by-bit walk: 128 bytes and one branch a step. Runs of whole words go
// 256 bytes a step with plain loads, one test of the eight mask words and
// one of the outcome: on the processor measured here the masked loop ran at
// half to three-quarters of memcmp's pace, the plain one at its pace.
#include "arch/x86/avx512_intrinsics.h"
#include "memory/masked_compare.h"
#include "memory/masked_words.h"

namespace {

using quorlin_masked::LoadMaskPair;
using quorlin_masked::LoadMaskWord;

// The positions among the 64 from `at` that `selected` picks and where the
// blocks differ.
inline __mmask64 Differ64(const uint8_t *a, const uint8_t *b, uint32_t at, __mmask64 selected) {
  return _mm512_cmpneq_epi8_mask(_mm512_maskz_loadu_epi8(selected, a + at),
                                 _mm512_maskz_loadu_epi8(selected, b + at));
}

// The same for 64 bytes that are all selected: plain loads.
inline __mmask64 DifferWhole64(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a + at), _mm512_loadu_si512(b + at));
}

// Whether the `words` mask words (an even number) from byte `at` on are all set.
inline bool AllSet(const uint32_t *mask, uint32_t at, uint32_t words) {
  uint64_t all = ~uint64_t{0};
  for (uint32_t w = 0; w < words; w += 2) all &= LoadMaskPair(mask, at / 32 + w);
  return all == ~uint64_t{0};
}

}  // namespace

extern "C" uint32_t QUORLIN_STDCALL MaskedCompareAvx512(const void *first, const void *second,
                                                        uint32_t length, const uint32_t *mask) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  uint64_t seen = 0;  // every selected bit so far, or-ed
  uint32_t at = 0;
  for (;;) {
    // A run of whole words, 256 bytes a step: plain loads, one test of the
    // eight mask words and one of the outcome.
    for (; length - at >= 256 && AllSet(mask, at, 8); at += 256) {
      seen = 1;
      if (!_kortestz_mask64_u8(DifferWhole64(a, b, at) | DifferWhole64(a, b, at + 64),
                               DifferWhole64(a, b, at + 128) | DifferWhole64(a, b, at + 192))) {
        return 0;
      }
    }
    if (length - at < 128) break;
    const uint64_t low = LoadMaskPair(mask, at / 32), high = LoadMaskPair(mask, at / 32 + 2);
    if (!_kortestz_mask64_u8(Differ64(a, b, at, low), Differ64(a, b, at + 64, high))) return 0;
    seen |= low | high;
    at += 128;
  }
  if (length - at >= 64) {
    const uint64_t bits = LoadMaskPair(mask, at / 32);
    if (Differ64(a, b, at, bits) != 0) return 0;
    seen |= bits;
    at += 64;
  }
  if (const uint32_t rest = length - at; rest != 0) {
    // The last one or two words, as many as the length reaches; their bits at
    // or beyond it select nothing.
    const uint64_t words =
        rest > 32 ? LoadMaskPair(mask, at / 32) : uint64_t{LoadMaskWord(mask, at / 32)};
    const uint64_t bits = words & ((uint64_t{1} << rest) - 1);
    if (Differ64(a, b, at, bits) != 0) return 0;
    seen |= bits;
  }
  return seen != 0;
}
