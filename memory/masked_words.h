// What every masked compare shares: reading the mask, visiting the bytes of
// a word that selects some but not all of its 32, and the final question
// whether anything was selected at all.
//
// Internal linkage: the scalar routine and the vector ones all include this,
// and a copy emitted out of line in a vector file must not be the one the
// linker keeps for the scalar routine.
#ifndef QUORLIN_MEMORY_MASKED_WORDS_H
#define QUORLIN_MEMORY_MASKED_WORDS_H

#include <stdint.h>

#include "memory/pieces.h"
#include "scalar/bit_scan.h"

namespace quorlin_masked {
namespace {

constexpr uint32_t kAllSet = 0xFFFFFFFFu;

inline uint32_t LoadMaskWord(const uint32_t *mask, uint32_t word) {
  return LoadPiece<uint32_t>(reinterpret_cast<const uint8_t *>(mask + word));
}

// The two mask words from `word` on as one 64-bit value, the first in the
// low half: the bits of 64 bytes in order.
inline uint64_t LoadMaskPair(const uint32_t *mask, uint32_t word) {
  return LoadPiece<uint64_t>(reinterpret_cast<const uint8_t *>(mask + word));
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

// The bits of the last mask word, when the length ends inside it: those at
// or beyond the length select nothing.
inline uint32_t LastWordBits(const uint32_t *mask, uint32_t length) {
  return LoadMaskWord(mask, length / 32) & ((1u << (length % 32)) - 1);
}

// Whether any position below length is selected. Asked only once every
// selected byte has compared equal, so the scan over the blocks carries no
// tally of its own; usually the first mask word answers.
[[maybe_unused]] uint32_t AnySelected(const uint32_t *mask, uint32_t length) {
  const uint32_t whole_words = length / 32;
  for (uint32_t word = 0; word < whole_words; ++word) {
    if (LoadMaskWord(mask, word) != 0) return 1;
  }
  if (length % 32 == 0) return 0;
  return (LoadMaskWord(mask, whole_words) & ((1u << (length % 32)) - 1)) != 0;
}

// The pass over the mask words, the routines' result: a word that selects
// some of its bytes has them visited one at a time, and a run of all-set
// words goes to compare_run(at, whole), which compares it block by block
// below `whole` and gives where the run ends, or 0 when a byte differs.
template <typename CompareRun>
inline uint32_t CompareMasked(const uint8_t *a, const uint8_t *b, uint32_t length,
                              const uint32_t *mask, CompareRun compare_run) {
  const uint32_t whole = length & ~31u;  // the bytes of whole mask words
  for (uint32_t at = 0; at < whole;) {
    const uint32_t bits = LoadMaskWord(mask, at / 32);
    if (bits != kAllSet) {
      if (!SelectedEqual(a, b, at, bits)) return 0;
      at += 32;
      continue;
    }
    at = compare_run(at, whole);
    if (at == 0) return 0;
  }
  if (length % 32 != 0 && !SelectedEqual(a, b, whole, LastWordBits(mask, length))) return 0;
  return AnySelected(mask, length);
}

}  // namespace
}  // namespace quorlin_masked

#endif
