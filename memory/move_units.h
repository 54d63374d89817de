// The move MoveScalar and MoveSse2 share, which MoveMmx also takes when the
// destination begins inside the source. Short moves make every load before
// their first store, so any overlap comes out right; long moves write aligned
// 8-byte units between two unaligned end units, in the direction that reads
// each source byte before a store can overwrite it.
//
// Carrier says how an 8-byte unit travels: a type Unit and the static
// functions Unit Load(const uint8_t *) and void Store(uint8_t *, Unit).
#ifndef QUORLIN_MEMORY_MOVE_UNITS_H
#define QUORLIN_MEMORY_MOVE_UNITS_H

#include <stdint.h>

#include "memory/pieces.h"
#include "scalar/string_ops.h"

// The 1-, 2- and 4-byte pieces of moves below 8 bytes travel in general registers.
template <typename Piece>
QUORLIN_ALWAYS_INLINE void MovePiece(const uint8_t *s, uint8_t *d) {
  StorePiece(d, LoadPiece<Piece>(s));
}
// A low piece at offset 0 and a high one at `at`, both loaded before either
// is stored, so they may overlap each other and the two ranges may overlap.
template <typename Low, typename High>
QUORLIN_ALWAYS_INLINE void MoveTwoPieces(const uint8_t *s, uint8_t *d, uint32_t at) {
  const Low low = LoadPiece<Low>(s);
  const High high = LoadPiece<High>(s + at);
  StorePiece(d, low);
  StorePiece(d + at, high);
}

// 1 to 8 bytes, no loop.
template <typename Carrier>
QUORLIN_ALWAYS_INLINE void MoveUpTo8(const uint8_t *s, uint8_t *d, uint32_t n) {
  switch (n) {
    case 1:
      return MovePiece<uint8_t>(s, d);
    case 2:
      return MovePiece<uint16_t>(s, d);
    case 3:
      return MoveTwoPieces<uint16_t, uint8_t>(s, d, 2);
    case 4:
      return MovePiece<uint32_t>(s, d);
    case 5:
      return MoveTwoPieces<uint32_t, uint8_t>(s, d, 4);
    case 6:
      return MoveTwoPieces<uint32_t, uint16_t>(s, d, 4);
    case 7:
      return MoveTwoPieces<uint32_t, uint32_t>(s, d, 3);  // sharing byte 3
    default:
      return Carrier::Store(d, Carrier::Load(s));
  }
}

// 9 to 32 bytes: up to four units, all loaded before the first store. Where n
// is not a multiple of 8 the last unit overlaps its neighbour and writes the
// shared bytes twice with the same value.
template <typename Carrier>
QUORLIN_ALWAYS_INLINE void MoveUpTo32(const uint8_t *s, uint8_t *d, uint32_t n) {
  const typename Carrier::Unit first = Carrier::Load(s);
  const typename Carrier::Unit last = Carrier::Load(s + n - 8);
  if (n > 24) {
    const typename Carrier::Unit middle1 = Carrier::Load(s + 8);
    const typename Carrier::Unit middle2 = Carrier::Load(s + 16);
    Carrier::Store(d + 16, middle2);
    Carrier::Store(d + 8, middle1);
  } else if (n > 16) {
    const typename Carrier::Unit middle1 = Carrier::Load(s + 8);
    Carrier::Store(d + 8, middle1);
  }
  Carrier::Store(d, first);
  Carrier::Store(d + n - 8, last);
}

// Above 32 bytes. The first and last 8 bytes are held from the start, so the
// units in between may overwrite their source; those units are aligned on
// the destination, and each is loaded and stored at once, walking away from
// the bytes a store could still clobber: upward when the destination lies
// below the source (or clear of it), downward when it begins inside it.
// From string_from bytes on (0: never), an upward move leaves the aligned
// words in between (4 bytes in the DLL, 8 natively) to a string move, whose
// start-up cost is repaid there.
template <typename Carrier, uint32_t string_from>
QUORLIN_ALWAYS_INLINE void MoveAbove32(const uint8_t *s, uint8_t *d, uint32_t n) {
  const typename Carrier::Unit first = Carrier::Load(s);
  const typename Carrier::Unit last = Carrier::Load(s + n - 8);
  const uintptr_t source = reinterpret_cast<uintptr_t>(s);
  const uintptr_t destination = reinterpret_cast<uintptr_t>(d);
  if (source > destination || source + n <= destination) {
    if (string_from != 0 && n >= string_from) {
      constexpr uint32_t kWord = sizeof(uintptr_t);
      const uint32_t head = static_cast<uint32_t>(-destination) & (kWord - 1);
      MoveWordsUpward(s + head, d + head, (n - head) / kWord);
    } else {
      for (uint32_t at = 8 - (destination & 7); at < n - 8; at += 8) {
        Carrier::Store(d + at, Carrier::Load(s + at));
      }
    }
    Carrier::Store(d + n - 8, last);
    Carrier::Store(d, first);
  } else {
    // Signed: the last offset above 0 may be less than 8.
    for (int32_t at = static_cast<int32_t>(n - 8 - ((destination + n - 8) & 7)); at > 0; at -= 8) {
      Carrier::Store(d + at, Carrier::Load(s + at));
    }
    Carrier::Store(d, first);
    Carrier::Store(d + n - 8, last);
  }
}

// Same address, a count of 0, or one of 2^31 or more: nothing is touched.
template <typename Carrier, uint32_t string_from = 0>
QUORLIN_ALWAYS_INLINE void MoveUnits(const void *source, void *destination, uint32_t count) {
  if (source == destination || static_cast<int32_t>(count) <= 0) return;
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (count <= 8) {
    MoveUpTo8<Carrier>(s, d, count);
  } else if (count <= 32) {
    MoveUpTo32<Carrier>(s, d, count);
  } else {
    MoveAbove32<Carrier, string_from>(s, d, count);
  }
}

#endif
