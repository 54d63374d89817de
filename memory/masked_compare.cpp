// One pass over the mask words; within a word only the set bits are visited,
// lowest first, so an unselected byte of either block is never read.
#include "quorlin.h"

extern "C" uint32_t QUORLIN_STDCALL Function08(const void *first, const void *second,
                                               uint32_t length, const uint32_t *mask) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  const uint32_t whole_words = length / 32;
  const uint32_t words = whole_words + (length % 32 != 0);
  uint32_t selected = 0;
  for (uint32_t word = 0; word < words; ++word) {
    uint32_t bits = mask[word];
    // The last word's bits at or beyond length select nothing.
    if (word == whole_words) bits &= (1u << (length % 32)) - 1;
    selected |= bits;
    for (; bits != 0; bits &= bits - 1) {
      const uint32_t at = 32 * word + static_cast<uint32_t>(__builtin_ctz(bits));
      if (a[at] != b[at]) return 0;
    }
  }
  return selected != 0;
}
