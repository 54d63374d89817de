// Pieces the word-wise compares share: the differing bits of whole words,
// and ranges shorter than one 8-byte word taken as two pieces that overlap, so
// no byte outside the range is read and none needs a loop.
#ifndef QUORLIN_MEMORY_COMPARE_WORDS_H
#define QUORLIN_MEMORY_COMPARE_WORDS_H

#include <stdint.h>

#include "memory/pieces.h"

// Bits that differ between piece-sized loads at the same offset of both ranges.
template <typename Piece>
inline Piece DiffAt(const uint8_t *a, const uint8_t *b, uint32_t at) {
  return static_cast<Piece>(LoadPiece<Piece>(a + at) ^ LoadPiece<Piece>(b + at));
}

// 1 to 7 bytes: the first and the last piece of the largest size that fits.
inline uint8_t EqualBelow8(const uint8_t *a, const uint8_t *b, uint32_t n) {
  if (n >= 4) return (DiffAt<uint32_t>(a, b, 0) | DiffAt<uint32_t>(a, b, n - 4)) == 0;
  if (n >= 2) return (DiffAt<uint16_t>(a, b, 0) | DiffAt<uint16_t>(a, b, n - 2)) == 0;
  return a[0] == b[0];
}

// Bits that differ anywhere in the 32 bytes at `at`, in words of the
// machine's width: four natively, eight in the DLL.
inline uintptr_t Diff32Bytes(const uint8_t *a, const uint8_t *b, uint32_t at) {
  constexpr uint32_t kWord = sizeof(uintptr_t);
  uintptr_t diff = DiffAt<uintptr_t>(a, b, at) | DiffAt<uintptr_t>(a, b, at + kWord) |
                   DiffAt<uintptr_t>(a, b, at + 2 * kWord) |
                   DiffAt<uintptr_t>(a, b, at + 3 * kWord);
  if (kWord == 4) {
    diff |= DiffAt<uintptr_t>(a, b, at + 16) | DiffAt<uintptr_t>(a, b, at + 20) |
            DiffAt<uintptr_t>(a, b, at + 24) | DiffAt<uintptr_t>(a, b, at + 28);
  }
  return diff;
}

#endif
