// Unaligned loads and stores of 1- to 8-byte pieces in general registers,
// which the compares and the moves share.
#ifndef QUORLIN_MEMORY_PIECES_H
#define QUORLIN_MEMORY_PIECES_H

#include <stdint.h>

#define QUORLIN_ALWAYS_INLINE inline __attribute__((always_inline))

template <typename Piece>
QUORLIN_ALWAYS_INLINE Piece LoadPiece(const uint8_t *p) {
  Piece v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
template <typename Piece>
QUORLIN_ALWAYS_INLINE void StorePiece(uint8_t *p, Piece v) {
  __builtin_memcpy(p, &v, sizeof v);
}

#endif
