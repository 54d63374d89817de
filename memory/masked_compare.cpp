// One pass over the mask words. A word with every bit set selects all its 32
// bytes, so a run of such words is compared block by block as the words are
// read; a word with no bit set is passed over; in any other word only the set
// bits are visited, lowest first, so an unselected byte of either block is
// never read. The last word is never taken whole when the length ends inside
// it.
//
// On x86-64 the blocks are compared with SSE2, which every x86-64 processor
// has, and on AArch64 with NEON, which every AArch64 processor has; the DLL
// and the plain form compare them in words.
#include "memory/masked_compare.h"

#include "scalar/forms.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "memory/compare_words.h"
#include "memory/masked_words.h"

namespace {

using quorlin_masked::CompareMasked;
using quorlin_masked::kAllSet;
using quorlin_masked::LoadMaskPair;
using quorlin_masked::LoadMaskWord;

#if QUORLIN_X86_64_FORMS
// Whether the 16 bytes at `at` are the same in both blocks.
inline __m128i Same16(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at)));
}
inline bool Equal64(const uint8_t *a, const uint8_t *b, uint32_t at) {
  const __m128i same = _mm_and_si128(_mm_and_si128(Same16(a, b, at), Same16(a, b, at + 16)),
                                     _mm_and_si128(Same16(a, b, at + 32), Same16(a, b, at + 48)));
  return _mm_movemask_epi8(same) == 0xFFFF;
}
#elif defined(__aarch64__)
// Whether the 64 bytes at `at` are the same in both blocks: four units to a
// load, the differences ORed and narrowed with saturation to one 64-bit word.
inline bool Equal64(const uint8_t *a, const uint8_t *b, uint32_t at) {
  const uint8x16x4_t x = vld1q_u8_x4(a + at), y = vld1q_u8_x4(b + at);
  const uint8x16_t diff =
      vorrq_u8(vorrq_u8(veorq_u8(x.val[0], y.val[0]), veorq_u8(x.val[1], y.val[1])),
               vorrq_u8(veorq_u8(x.val[2], y.val[2]), veorq_u8(x.val[3], y.val[3])));
  return vget_lane_u64(vreinterpret_u64_u32(vqmovn_u64(vreinterpretq_u64_u8(diff))), 0) == 0;
}
#endif

// Compares the run of all-set mask words that starts at byte `at`, below
// `whole`, as it reads them: on x86-64 two words' 64 bytes a step, then one
// word's 32. Gives where the run ends, or 0 when a byte differs.
inline uint32_t CompareRun(const uint8_t *a, const uint8_t *b, const uint32_t *mask, uint32_t at,
                           uint32_t whole) {
#if QUORLIN_X86_64_FORMS || defined(__aarch64__)
  for (; whole - at >= 64 && LoadMaskPair(mask, at / 32) == ~uint64_t{0}; at += 64) {
    if (!Equal64(a, b, at)) return 0;
  }
#endif
  for (; at < whole && LoadMaskWord(mask, at / 32) == kAllSet; at += 32) {
    if (Diff32Bytes(a, b, at) != 0) return 0;
  }
  return at;
}

inline uint32_t Compare(const void *first, const void *second, uint32_t length,
                        const uint32_t *mask) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  return CompareMasked(a, b, length, mask, [a, b, mask](uint32_t at, uint32_t whole) {
    return CompareRun(a, b, mask, at, whole);
  });
}

}  // namespace

extern "C" {

uint32_t QUORLIN_STDCALL MaskedCompareScalar(const void *first, const void *second, uint32_t length,
                                             const uint32_t *mask) {
  return Compare(first, second, length, mask);
}

#if defined(_WIN32) && defined(__i386__)

// The DLL's Function08 hands off to the scalar routine; its list names the
// export itself.
const MaskedCompareCandidate MaskedCompareCandidates[] = {
    {kVariantScalar, kNeedsNothing, "Function08", Function08},
};
const uint32_t MaskedCompareCandidateCount = 1;

const MaskedCompareCandidate *MaskedCompareChoice(void) { return &MaskedCompareCandidates[0]; }

#else

const MaskedCompareCandidate MaskedCompareCandidates[] = {
    {kVariantScalar, kNeedsNothing, "MaskedCompareScalar", MaskedCompareScalar},
#if QUORLIN_NATIVE_CANDIDATES
    {kVariantAvx2, kVariantNeedsAvx2, "MaskedCompareAvx2", MaskedCompareAvx2},
    {kVariantAvx512, kVariantNeedsAvx512, "MaskedCompareAvx512", MaskedCompareAvx512},
#endif
};
const uint32_t MaskedCompareCandidateCount =
    sizeof MaskedCompareCandidates / sizeof MaskedCompareCandidates[0];

// Written once, by the attach, before any caller can reach Function08;
// until then the scalar row.
static const MaskedCompareCandidate *chosen = &MaskedCompareCandidates[0];
MaskedCompareRoutine MaskedCompareChosen = MaskedCompareScalar;

void ChooseMaskedCompare(const CpuFeatures *features) {
  for (uint32_t i = 0; i < MaskedCompareCandidateCount; ++i) {
    const MaskedCompareCandidate &c = MaskedCompareCandidates[i];
    if (CpuFeaturesRun(features, c.needs)) chosen = &c;
  }
  MaskedCompareChosen = chosen->routine;
}

const MaskedCompareCandidate *MaskedCompareChoice(void) { return chosen; }

#endif

}  // extern "C"
