// The masked compare with AVX2: the scalar routine's pass over the mask
// words, with runs of whole words compared in 256-bit registers. Eight whole
// words, 256 bytes, are one step: one test of the eight mask words and one of
// the outcome, as few branches as memcmp takes for those bytes. The end of a
// run goes on 64 and then 32 bytes a step. No byte is loaded before its mask
// word has been read and found whole.
#include <immintrin.h>

#include "memory/masked_compare.h"
#include "memory/masked_words.h"

namespace {

using quorlin_masked::CompareMasked;
using quorlin_masked::kAllSet;
using quorlin_masked::LoadMaskPair;
using quorlin_masked::LoadMaskWord;

// The bits that differ between the blocks' 32 or 64 bytes at `at`.
inline __m256i Diff32(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + at)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + at)));
}

inline __m256i Diff64(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm256_or_si256(Diff32(a, b, at), Diff32(a, b, at + 32));
}

inline bool None(__m256i diff) { return _mm256_testz_si256(diff, diff) != 0; }

// Whether the eight mask words of the 256 bytes from `at` are all set.
inline bool AllSet256(const uint32_t *mask, uint32_t at) {
  const uint32_t w = at / 32;
  return (LoadMaskPair(mask, w) & LoadMaskPair(mask, w + 2) & LoadMaskPair(mask, w + 4) &
          LoadMaskPair(mask, w + 6)) == ~uint64_t{0};
}

// Compares the run of all-set mask words that starts at byte `at`, below
// `whole`, as it reads them. Gives where the run ends, or 0 when a byte
// differs.
inline uint32_t CompareRun(const uint8_t *a, const uint8_t *b, const uint32_t *mask, uint32_t at,
                           uint32_t whole) {
  for (; whole - at >= 256 && AllSet256(mask, at); at += 256) {
    const __m256i diff =
        _mm256_or_si256(_mm256_or_si256(Diff64(a, b, at), Diff64(a, b, at + 64)),
                        _mm256_or_si256(Diff64(a, b, at + 128), Diff64(a, b, at + 192)));
    if (!None(diff)) return 0;
  }
  for (; whole - at >= 64 && LoadMaskPair(mask, at / 32) == ~uint64_t{0}; at += 64) {
    if (!None(Diff64(a, b, at))) return 0;
  }
  for (; at < whole && LoadMaskWord(mask, at / 32) == kAllSet; at += 32) {
    if (!None(Diff32(a, b, at))) return 0;
  }
  return at;
}

}  // namespace

extern "C" uint32_t QUORLIN_STDCALL MaskedCompareAvx2(const void *first, const void *second,
                                                      uint32_t length, const uint32_t *mask) {
  // Without a whole word there is nothing for 256-bit registers to do.
  if (length < 32) return MaskedCompareScalar(first, second, length, mask);
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  return CompareMasked(a, b, length, mask, [a, b, mask](uint32_t at, uint32_t whole) {
    return CompareRun(a, b, mask, at, whole);
  });
}
