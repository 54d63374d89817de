/* The steps of a decoding pass that every way of making one shares: reading
 * an escape, and listing the spots the next pass looks at. Internal linkage,
 * as text/walk.h: the shared passes and NormalizeAvx512's later passes each
 * build their own copy, compiled with their own instruction sets. */
#ifndef QUORLIN_TEXT_DECODE_STEPS_H
#define QUORLIN_TEXT_DECODE_STEPS_H

#include <stdint.h>

#include "text/percent_decode.h"

namespace quorlin_decode {
namespace {

constexpr int kNotADigit = -1;
constexpr uint8_t kPercent = '%';
constexpr uint32_t kNone = ~0u;

// Range tests rather than a table: "a" to "f" fold onto "A" to "F" by
// clearing bit 5, which maps no byte outside those twelve into that range.
inline int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  const uint8_t upper = c & 0xDF;
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return kNotADigit;
}

// The byte that the two digits at p spell, or kNotADigit.
inline int HexByte(const uint8_t *p) {
  const int high = HexValue(p[0]), low = HexValue(p[1]);
  if (high == kNotADigit || low == kNotADigit) return kNotADigit;
  return 16 * high + low;
}

// The escape at p, with left bytes from p on: its decoded bytes in out and
// their number, or 0 when the "%" at p begins none.
inline uint32_t Escape(const uint8_t *p, uint32_t left, uint8_t *out) {
  if (left >= 6 && p[1] == 'u') {
    const int first = HexByte(p + 2), second = HexByte(p + 4);
    if (first == kNotADigit || second == kNotADigit) return 0;
    out[0] = static_cast<uint8_t>(first);
    out[1] = static_cast<uint8_t>(second);
    return 2;
  }
  if (left >= 3 && p[1] != 'u') {
    const int byte = HexByte(p + 1);
    if (byte == kNotADigit) return 0;
    out[0] = static_cast<uint8_t>(byte);
    return 1;
  }
  return 0;
}

// Adds p to the list unless it holds it already: positions come in order.
inline void AddSpot(uint32_t p, PercentSpots *next) {
  if (next->count != 0 && p <= next->at[next->count - 1]) return;
  if (next->count == kMostSpots) {
    next->overflow = 1;
    return;
  }
  next->at[next->count++] = p;
}

// After an escape decoded to `count` bytes at output position out: a "%"
// that failed within the five bytes before it now has other bytes after it,
// and a decoded "%" is new. Windows only move forward, so the list stays in
// order by leaving out what it holds already.
inline void NoteSpots(const uint8_t *d, uint32_t out, uint32_t count, PercentSpots *next) {
  for (uint32_t p = out >= 5 ? out - 5 : 0; p < out + count; ++p) {
    if (d[p] == kPercent) AddSpot(p, next);
  }
}

// The output positions of the last five "%" that failed (or stood just
// before the pass's start), oldest first from `next`: where a pass that
// meets every "%" itself finds them without reading back what it wrote.
struct FailedPercents {
  uint32_t at[5] = {kNone, kNone, kNone, kNone, kNone};
  uint32_t next = 0;
  void Add(uint32_t p) {
    at[next] = p;
    next = next == 4 ? 0 : next + 1;
  }
};

inline void NoteSpots(const FailedPercents &failed, uint32_t out, const uint8_t *bytes,
                      uint32_t count, PercentSpots *next) {
  // The failed positions grow from the oldest to the newest, so those within
  // five bytes before out are the newest few: counted from the newest back,
  // mostly none, then listed oldest first.
  uint32_t near = 0;
  for (uint32_t r = failed.next; near < 5; ++near) {
    r = r == 0 ? 4 : r - 1;
    const uint32_t p = failed.at[r];
    if (p == kNone || p + 5 < out) break;
  }
  for (uint32_t k = near, r = (failed.next + 5 - near) % 5; k != 0; --k, r = r == 4 ? 0 : r + 1) {
    AddSpot(failed.at[r], next);
  }
  for (uint32_t k = 0; k < count; ++k) {
    if (bytes[k] == kPercent) AddSpot(out + k, next);
  }
}

}  // namespace
}  // namespace quorlin_decode

#endif
