// One pass over the mask words. A word with every bit set selects all its 32
// bytes, so they are compared as one block (a run of such words at a time);
// a word with no bit set is passed over; in any other word only the set bits
// are visited, lowest first, so an unselected byte of either block is never
// read. The last word is never taken whole when the length ends inside it.
//
// Natively the blocks are compared with SSE2, which every x86-64 processor
// has; the DLL compares them in 32-bit words.
#include <stdint.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "quorlin.h"

namespace {

constexpr uint32_t kAllSet = 0xFFFFFFFFu;

inline uint32_t LoadMaskWord(const uint32_t *mask, uint32_t word) {
  uint32_t bits;
  __builtin_memcpy(&bits, mask + word, sizeof bits);
  return bits;
}

#if defined(__x86_64__)
using Diff = __m128i;
inline Diff DiffOf(const uint8_t *a, const uint8_t *b) {
  return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(b)));
}
inline Diff Join(Diff x, Diff y) { return _mm_or_si128(x, y); }
inline bool IsZero(Diff x) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) == 0xFFFF;
}
constexpr uint32_t kDiffBytes = 16;
#else
using Diff = uint32_t;
inline Diff DiffOf(const uint8_t *a, const uint8_t *b) {
  uint32_t x, y;
  __builtin_memcpy(&x, a, sizeof x);
  __builtin_memcpy(&y, b, sizeof y);
  return x ^ y;
}
inline Diff Join(Diff x, Diff y) { return x | y; }
inline bool IsZero(Diff x) { return x == 0; }
constexpr uint32_t kDiffBytes = 4;
#endif

// The 32 bytes at `at`, both blocks, as whole units.
inline Diff Diff32(const uint8_t *a, const uint8_t *b, uint32_t at) {
  Diff diff = DiffOf(a + at, b + at);
  for (uint32_t i = kDiffBytes; i < 32; i += kDiffBytes)
    diff = Join(diff, DiffOf(a + at + i, b + at + i));
  return diff;
}

// Bytes selected by `bits` in the 32 bytes at `at`, one at a time.
inline bool SelectedEqual(const uint8_t *a, const uint8_t *b, uint32_t at, uint32_t bits) {
  for (; bits != 0; bits &= bits - 1) {
    const uint32_t i = at + static_cast<uint32_t>(__builtin_ctz(bits));
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" uint32_t QUORLIN_STDCALL Function08(const void *first, const void *second,
                                               uint32_t length, const uint32_t *mask) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t whole_words = length / 32;
  uint32_t selected = 0;
  uint32_t word = 0;
  while (word < whole_words) {
    const uint32_t bits = LoadMaskWord(mask, word);
    if (bits == kAllSet) {
      selected = 1;
      // Two fully selected words in a row are compared as 64 bytes at once.
      if (word + 1 < whole_words && LoadMaskWord(mask, word + 1) == kAllSet) {
        if (!IsZero(Join(Diff32(a, b, 32 * word), Diff32(a, b, 32 * word + 32)))) return 0;
        word += 2;
        continue;
      }
      if (!IsZero(Diff32(a, b, 32 * word))) return 0;
    } else if (bits != 0) {
      selected = 1;
      if (!SelectedEqual(a, b, 32 * word, bits)) return 0;
    }
    ++word;
  }
  if (length % 32 != 0) {
    // The last word's bits at or beyond length select nothing.
    const uint32_t bits = LoadMaskWord(mask, whole_words) & ((1u << (length % 32)) - 1);
    selected |= bits;
    if (!SelectedEqual(a, b, 32 * whole_words, bits)) return 0;
  }
  return selected != 0;
}
