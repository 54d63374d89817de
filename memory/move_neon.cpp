// Every move runs as through a separate buffer, whichever way the ranges
// overlap. Up to 256 bytes every load is made before the first store: a
// first and a last piece that overlap, and up to sixteen 16-byte units.
// Longer moves hold the units at both ends from the start and store 128-byte
// steps aligned on the destination in between, walking away from the bytes a
// store could still clobber: upward when the destination lies below the
// source or clear of it, downward when it begins inside it.
#if defined(__aarch64__)
#include <arm_neon.h>

#include "memory/move.h"
#include "memory/move_units.h"

namespace {

using Vec = uint8x16_t;

struct WordUnit {
  using Unit = uint64_t;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) { return LoadPiece<uint64_t>(p); }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) { StorePiece(p, unit); }
};

QUORLIN_ALWAYS_INLINE Vec Load(const uint8_t *p) { return vld1q_u8(p); }
QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Vec v) { vst1q_u8(p, v); }

// Eight units from p, four to a load.
struct Eight {
  uint8x16x4_t low, high;
};

QUORLIN_ALWAYS_INLINE Eight Load128(const uint8_t *p) {
  return {vld1q_u8_x4(p), vld1q_u8_x4(p + 64)};
}
QUORLIN_ALWAYS_INLINE void Store128(uint8_t *p, const Eight &e) {
  vst1q_u8_x4(p, e.low);
  vst1q_u8_x4(p + 64, e.high);
}

QUORLIN_ALWAYS_INLINE void Move9To32(const uint8_t *s, uint8_t *d, uint32_t n) {
  if (n <= 16) {
    const uint64_t first = LoadPiece<uint64_t>(s), last = LoadPiece<uint64_t>(s + n - 8);
    StorePiece(d, first);
    StorePiece(d + n - 8, last);
    return;
  }
  const Vec first = Load(s), last = Load(s + n - 16);
  Store(d, first);
  Store(d + n - 16, last);
}

QUORLIN_ALWAYS_INLINE void Move33To256(const uint8_t *s, uint8_t *d, uint32_t n) {
  if (n <= 64) {
    const Vec v0 = Load(s), v1 = Load(s + 16), v2 = Load(s + n - 32), v3 = Load(s + n - 16);
    Store(d, v0);
    Store(d + 16, v1);
    Store(d + n - 32, v2);
    Store(d + n - 16, v3);
  } else if (n <= 128) {
    const Vec v0 = Load(s), v1 = Load(s + 16), v2 = Load(s + 32), v3 = Load(s + 48);
    const Vec v4 = Load(s + n - 64), v5 = Load(s + n - 48), v6 = Load(s + n - 32),
              v7 = Load(s + n - 16);
    Store(d, v0);
    Store(d + 16, v1);
    Store(d + 32, v2);
    Store(d + 48, v3);
    Store(d + n - 64, v4);
    Store(d + n - 48, v5);
    Store(d + n - 32, v6);
    Store(d + n - 16, v7);
  } else {
    const Eight low = Load128(s), high = Load128(s + n - 128);
    Store128(d, low);
    Store128(d + n - 128, high);
  }
}

// The first unit and the last eight are held; the steps start at the first
// 16-byte boundary past the destination and stop before the last 128 bytes.
QUORLIN_ALWAYS_INLINE void MoveUpward(const uint8_t *s, uint8_t *d, uint32_t n) {
  const Vec head = Load(s);
  const Eight tail = Load128(s + n - 128);
  const uint32_t at = 16 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d) & 15);
  const uint8_t *from = s + at;
  uint8_t *to = d + at;
  for (uint32_t left = n - at; left > 128; left -= 128, from += 128, to += 128) {
    const uint8x16x4_t low = vld1q_u8_x4(from), high = vld1q_u8_x4(from + 64);
    vst1q_u8_x4(to, low);
    vst1q_u8_x4(to + 64, high);
  }
  Store128(d + n - 128, tail);
  Store(d, head);
}

// The first eight units and the last one are held; the steps end at the last
// 16-byte boundary at or below the destination's end and stop within the
// first 128 bytes.
QUORLIN_ALWAYS_INLINE void MoveDownward(const uint8_t *s, uint8_t *d, uint32_t n) {
  const Eight head = Load128(s);
  const Vec tail = Load(s + n - 16);
  const uint32_t end = n - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d + n) & 15);
  const uint8_t *from = s + end;
  uint8_t *to = d + end;
  for (uint32_t left = end; left > 128; left -= 128) {
    from -= 128;
    to -= 128;
    const uint8x16x4_t low = vld1q_u8_x4(from), high = vld1q_u8_x4(from + 64);
    vst1q_u8_x4(to, low);
    vst1q_u8_x4(to + 64, high);
  }
  Store128(d, head);
  Store(d + n - 16, tail);
}

}  // namespace

extern "C" void QUORLIN_REGCALL MoveNeon(const void *source, void *destination, uint32_t count) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (s == d || static_cast<int32_t>(count) <= 0) return;
  const uint32_t n = count;
  if (n <= 8) return MoveUpTo8<WordUnit>(s, d, n);
  if (n <= 32) return Move9To32(s, d, n);
  if (n <= 256) return Move33To256(s, d, n);
  const uintptr_t apart = reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s);
  if (apart < n) return MoveDownward(s, d, n);  // the destination begins inside the source
  MoveUpward(s, d, n);
}
#endif
