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

#define QUORLIN_ALWAYS_INLINE inline __attribute__((always_inline))

// The 2- and 4-byte pieces of moves below 8 bytes travel in general registers.
QUORLIN_ALWAYS_INLINE uint16_t Load16(const uint8_t *p) {
  uint16_t v;
  __builtin_memcpy(&v, p, 2);
  return v;
}
QUORLIN_ALWAYS_INLINE void Store16(uint8_t *p, uint16_t v) { __builtin_memcpy(p, &v, 2); }
QUORLIN_ALWAYS_INLINE uint32_t Load32(const uint8_t *p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}
QUORLIN_ALWAYS_INLINE void Store32(uint8_t *p, uint32_t v) { __builtin_memcpy(p, &v, 4); }

// 1 to 8 bytes, no loop.
template <typename Carrier>
QUORLIN_ALWAYS_INLINE void MoveUpTo8(const uint8_t *s, uint8_t *d, uint32_t n) {
  switch (n) {
    case 1:
      d[0] = s[0];
      break;
    case 2:
      Store16(d, Load16(s));
      break;
    case 3: {
      const uint16_t low = Load16(s);
      const uint8_t high = s[2];
      Store16(d, low);
      d[2] = high;
      break;
    }
    case 4:
      Store32(d, Load32(s));
      break;
    case 5: {
      const uint32_t low = Load32(s);
      const uint8_t high = s[4];
      Store32(d, low);
      d[4] = high;
      break;
    }
    case 6: {
      const uint32_t low = Load32(s);
      const uint16_t high = Load16(s + 4);
      Store32(d, low);
      Store16(d + 4, high);
      break;
    }
    case 7: {
      // Two units that share byte 3, both loaded before either is stored.
      const uint32_t low = Load32(s);
      const uint32_t high = Load32(s + 3);
      Store32(d, low);
      Store32(d + 3, high);
      break;
    }
    default:
      Carrier::Store(d, Carrier::Load(s));
      break;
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
template <typename Carrier>
QUORLIN_ALWAYS_INLINE void MoveAbove32(const uint8_t *s, uint8_t *d, uint32_t n) {
  const typename Carrier::Unit first = Carrier::Load(s);
  const typename Carrier::Unit last = Carrier::Load(s + n - 8);
  const uintptr_t source = reinterpret_cast<uintptr_t>(s);
  const uintptr_t destination = reinterpret_cast<uintptr_t>(d);
  if (source > destination || source + n <= destination) {
    for (uint32_t at = 8 - (destination & 7); at < n - 8; at += 8) {
      Carrier::Store(d + at, Carrier::Load(s + at));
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
template <typename Carrier>
QUORLIN_ALWAYS_INLINE void MoveUnits(const void *source, void *destination, uint32_t count) {
  if (source == destination || static_cast<int32_t>(count) <= 0) return;
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (count <= 8) {
    MoveUpTo8<Carrier>(s, d, count);
  } else if (count <= 32) {
    MoveUpTo32<Carrier>(s, d, count);
  } else {
    MoveAbove32<Carrier>(s, d, count);
  }
}

#endif
