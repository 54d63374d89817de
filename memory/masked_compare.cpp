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
#include <stdint.h>

#include "scalar/forms.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "memory/compare_words.h"
#include "quorlin.h"
#include "scalar/bit_scan.h"

namespace {

constexpr uint32_t kAllSet = 0xFFFFFFFFu;

inline uint32_t LoadMaskWord(const uint32_t *mask, uint32_t word) {
  return LoadPiece<uint32_t>(reinterpret_cast<const uint8_t *>(mask + word));
}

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
  for (; whole - at >= 64 &&
         LoadPiece<uint64_t>(reinterpret_cast<const uint8_t *>(mask + at / 32)) == ~uint64_t{0};
       at += 64) {
    if (!Equal64(a, b, at)) return 0;
  }
#endif
  for (; at < whole && LoadMaskWord(mask, at / 32) == kAllSet; at += 32) {
    if (Diff32Bytes(a, b, at) != 0) return 0;
  }
  return at;
}

// Whether the byte that the lowest set bit of `bits` selects is the same in
// both blocks.
QUORLIN_ALWAYS_INLINE bool LowestEqual(const uint8_t *a, const uint8_t *b, uint32_t bits) {
  const uintptr_t i = LowestBitIndex(bits);
  return a[i] == b[i];
}

// The bytes `bits` selects among the 32 from `at`, one at a time, lowest
// first. With a byte to a turn the loop is so short that its speed hangs on
// where it happens to fall against the processor's 64-byte fetch lines (a
// third slower when its back branch crossed one); four to a turn share the
// jump back and depend far less on the layout. The blocks are advanced to
// `at` first, so a bit's number is the index itself.
inline bool SelectedEqual(const uint8_t *a, const uint8_t *b, uint32_t at, uint32_t bits) {
  if (bits == 0) return true;
  a += at;
  b += at;
  for (;;) {
    if (!LowestEqual(a, b, bits)) return false;
    if ((bits &= bits - 1) == 0) return true;
    if (!LowestEqual(a, b, bits)) return false;
    if ((bits &= bits - 1) == 0) return true;
    if (!LowestEqual(a, b, bits)) return false;
    if ((bits &= bits - 1) == 0) return true;
    if (!LowestEqual(a, b, bits)) return false;
    if ((bits &= bits - 1) == 0) return true;
  }
}

// Whether any position below length is selected. Asked only once every
// selected byte has compared equal, so the scan over the blocks carries no
// tally of its own; usually the first mask word answers.
uint32_t AnySelected(const uint32_t *mask, uint32_t length) {
  const uint32_t whole_words = length / 32;
  for (uint32_t word = 0; word < whole_words; ++word) {
    if (LoadMaskWord(mask, word) != 0) return 1;
  }
  if (length % 32 == 0) return 0;
  return (LoadMaskWord(mask, whole_words) & ((1u << (length % 32)) - 1)) != 0;
}

}  // namespace

extern "C" uint32_t QUORLIN_STDCALL MaskedCompare(const void *first, const void *second,
                                                  uint32_t length, const uint32_t *mask) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t whole = length & ~31u;  // the bytes of whole mask words
  for (uint32_t at = 0; at < whole;) {
    const uint32_t bits = LoadMaskWord(mask, at / 32);
    if (bits != kAllSet) {
      if (!SelectedEqual(a, b, at, bits)) return 0;
      at += 32;
      continue;
    }
    at = CompareRun(a, b, mask, at, whole);
    if (at == 0) return 0;
  }
  if (length % 32 != 0) {
    // The last word's bits at or beyond length select nothing.
    const uint32_t bits = LoadMaskWord(mask, whole / 32) & ((1u << (length % 32)) - 1);
    if (!SelectedEqual(a, b, whole, bits)) return 0;
  }
  return AnySelected(mask, length);
}
