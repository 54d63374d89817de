// Every move runs as through a separate buffer, whichever way the ranges
// overlap. Up to 256 bytes every load is made before the first store: a
// first and a last piece that overlap, and up to eight 32-byte units. Longer
// moves hold the units at both ends from the start and store 128-byte steps
// aligned on the destination in between, walking away from the bytes a store
// could still clobber: upward when the destination lies below the source or
// clear of it, downward when it begins inside it. Long upward moves whose
// source and destination share their offset in a cache line go to a string
// move instead; very long ones apart from each other stream their stores.
#include <immintrin.h>

#include "memory/move.h"
#include "memory/move_units.h"

namespace {

using Vec = __m256i;

struct WordUnit {
  using Unit = uint64_t;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) { return LoadPiece<uint64_t>(p); }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) { StorePiece(p, unit); }
};

QUORLIN_ALWAYS_INLINE Vec Load(const uint8_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const Vec *>(p));
}
QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Vec v) {
  _mm256_storeu_si256(reinterpret_cast<Vec *>(p), v);
}
QUORLIN_ALWAYS_INLINE void StoreAligned(uint8_t *p, Vec v) {
  _mm256_store_si256(reinterpret_cast<Vec *>(p), v);
}
QUORLIN_ALWAYS_INLINE void StoreStreaming(uint8_t *p, Vec v) {
  _mm256_stream_si256(reinterpret_cast<Vec *>(p), v);
}

// From this size a string move is faster than the vector steps when source
// and destination share their offset in a cache line: the processor then
// moves whole lines. Below it the string move's start-up costs more than the
// steps.
constexpr uint32_t kStringMoveFrom = 32u << 10;

// Above this, with the ranges apart and not sharing their line offset,
// stores go around the caches: source and destination together fill the
// last-level cache (32 MiB on the processor measured), so the destination
// would only push the working set out of it. Below it streaming costs more
// than it saves.
constexpr uint32_t kStreamingFrom = 16u << 20;

QUORLIN_ALWAYS_INLINE void Move9To32(const uint8_t *s, uint8_t *d, uint32_t n) {
  if (n <= 16) {
    const uint64_t first = LoadPiece<uint64_t>(s), last = LoadPiece<uint64_t>(s + n - 8);
    StorePiece(d, first);
    StorePiece(d + n - 8, last);
    return;
  }
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n - 16));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(d), first);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(d + n - 16), last);
}

QUORLIN_ALWAYS_INLINE void Move33To256(const uint8_t *s, uint8_t *d, uint32_t n) {
  if (n <= 64) {
    const Vec first = Load(s), last = Load(s + n - 32);
    Store(d, first);
    Store(d + n - 32, last);
  } else if (n <= 128) {
    const Vec v0 = Load(s), v1 = Load(s + 32), v2 = Load(s + n - 64), v3 = Load(s + n - 32);
    Store(d, v0);
    Store(d + 32, v1);
    Store(d + n - 64, v2);
    Store(d + n - 32, v3);
  } else {
    const Vec v0 = Load(s), v1 = Load(s + 32), v2 = Load(s + 64), v3 = Load(s + 96);
    const Vec v4 = Load(s + n - 128), v5 = Load(s + n - 96), v6 = Load(s + n - 64),
              v7 = Load(s + n - 32);
    Store(d, v0);
    Store(d + 32, v1);
    Store(d + 64, v2);
    Store(d + 96, v3);
    Store(d + n - 128, v4);
    Store(d + n - 96, v5);
    Store(d + n - 64, v6);
    Store(d + n - 32, v7);
  }
}

// An upward byte string move: the direction flag is clear at every call, so
// each byte is read before any store below it can overwrite it.
QUORLIN_ALWAYS_INLINE void MoveString(const uint8_t *s, uint8_t *d, uint32_t n) {
  size_t left = n;
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(left) : : "memory");
}

// The first unit and the last four are held; the steps start at the first
// 32-byte boundary past the destination and stop before the last 128 bytes.
template <void (*StoreStep)(uint8_t *, Vec)>
QUORLIN_ALWAYS_INLINE void MoveUpward(const uint8_t *s, uint8_t *d, uint32_t n) {
  const Vec head = Load(s);
  const Vec t0 = Load(s + n - 128), t1 = Load(s + n - 96), t2 = Load(s + n - 64),
            t3 = Load(s + n - 32);
  uint32_t at = 32 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d) & 31);
  for (; n - at > 128; at += 128) {
    const Vec v0 = Load(s + at), v1 = Load(s + at + 32), v2 = Load(s + at + 64),
              v3 = Load(s + at + 96);
    StoreStep(d + at, v0);
    StoreStep(d + at + 32, v1);
    StoreStep(d + at + 64, v2);
    StoreStep(d + at + 96, v3);
  }
  Store(d + n - 128, t0);
  Store(d + n - 96, t1);
  Store(d + n - 64, t2);
  Store(d + n - 32, t3);
  Store(d, head);
}

// The first four units and the last one are held; the steps end at the last
// 32-byte boundary at or below the destination's end and stop within the
// first 128 bytes.
QUORLIN_ALWAYS_INLINE void MoveDownward(const uint8_t *s, uint8_t *d, uint32_t n) {
  const Vec h0 = Load(s), h1 = Load(s + 32), h2 = Load(s + 64), h3 = Load(s + 96);
  const Vec tail = Load(s + n - 32);
  uint32_t end = n - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d + n) & 31);
  for (; end > 128; end -= 128) {
    const Vec v3 = Load(s + end - 32), v2 = Load(s + end - 64), v1 = Load(s + end - 96),
              v0 = Load(s + end - 128);
    StoreAligned(d + end - 32, v3);
    StoreAligned(d + end - 64, v2);
    StoreAligned(d + end - 96, v1);
    StoreAligned(d + end - 128, v0);
  }
  Store(d, h0);
  Store(d + 32, h1);
  Store(d + 64, h2);
  Store(d + 96, h3);
  Store(d + n - 32, tail);
}

}  // namespace

extern "C" void QUORLIN_REGCALL MoveAvx2(const void *source, void *destination, uint32_t count) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (s == d || static_cast<int32_t>(count) <= 0) return;
  const uint32_t n = count;
  if (n <= 8) return MoveUpTo8<WordUnit>(s, d, n);
  if (n <= 32) return Move9To32(s, d, n);
  if (n <= 256) return Move33To256(s, d, n);
  const uintptr_t apart = reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s);
  if (apart < n) return MoveDownward(s, d, n);  // the destination begins inside the source
  // An upward move from here on: the destination lies below the source or clear of it.
  const bool same_line_offset =
      ((reinterpret_cast<uintptr_t>(s) ^ reinterpret_cast<uintptr_t>(d)) & 63) == 0;
  if (n >= kStringMoveFrom && same_line_offset) return MoveString(s, d, n);
  const uintptr_t back = reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(d);
  if (n >= kStreamingFrom && back >= n) {
    MoveUpward<StoreStreaming>(s, d, n);
    _mm_sfence();  // the streamed stores are ordered before whatever the caller does next
    return;
  }
  MoveUpward<StoreAligned>(s, d, n);
}
