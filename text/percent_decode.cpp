#include "text/percent_decode.h"

#include "scalar/forms.h"
#include "text/copy.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#endif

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

// After an escape decoded to `count` bytes at output position out: a "%"
// that failed within the five bytes before it now has other bytes after it,
// and a decoded "%" is new. Windows only move forward, so the list stays in
// order by leaving out what it holds already.
void NoteSpots(const uint8_t *d, uint32_t out, uint32_t count, PercentSpots *next) {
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

void NoteSpots(const FailedPercents &failed, uint32_t out, const uint8_t *bytes, uint32_t count,
               PercentSpots *next) {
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

extern "C" uint32_t FindPercent(const uint8_t *p, uint32_t n) {
  uint32_t i = 0;
#if QUORLIN_X86_64_FORMS
  // Natively SSE2 is always there: 16 bytes at a time, and the last 16 bytes
  // of the range once fewer remain, so nothing past it is read.
  const __m128i percent = _mm_set1_epi8(static_cast<char>(kPercent));
  if (n >= 16) {
    for (;; i += 16) {
      if (i > n - 16) i = n - 16;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
      const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, percent)));
      if (hits != 0) return i + static_cast<uint32_t>(__builtin_ctz(hits));
      if (i == n - 16) return n;
    }
  }
#else
  // Four bytes at a time: the high bit of a byte of `hits` is set for every
  // byte equal to "%", and possibly for bytes above the first such one, so
  // the lowest set bit marks the first.
  for (; n - i >= 4; i += 4) {
    uint32_t w;
    __builtin_memcpy(&w, p + i, 4);
    const uint32_t x = w ^ 0x25252525u;
    const uint32_t hits = (x - 0x01010101u) & ~x & 0x80808080u;
    if (hits != 0) return i + static_cast<uint32_t>(__builtin_ctz(hits)) / 8;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == kPercent) return i;
  }
  return n;
}

extern "C" uint32_t CopyToPercent(const uint8_t *source, uint8_t *destination, uint32_t n) {
  const uint32_t at = FindPercent(source, n);
  if (destination != source) CopyDown(destination, source, at);
  return at;
}

extern "C" DecodedText DecodePass(CopyToPercentRoutine copy, const uint8_t *source,
                                  uint8_t *destination, uint32_t start, uint32_t n,
                                  const PercentSpots *spots, PercentSpots *next) {
  uint32_t i = start, out = start, spot = 0;
  uint8_t any = 0;
  next->count = 0;
  next->overflow = 0;
  FailedPercents failed;
  for (uint32_t p = start >= 5 ? start - 5 : 0; p < start; ++p) {
    if (destination[p] == kPercent) failed.Add(p);
  }
  // Every escape is read whole before its bytes are written, and the output
  // never gets ahead of the input, so destination may be source.
  for (;;) {
    uint32_t at;
    if (spots != nullptr) {
      while (spot < spots->count && spots->at[spot] < i) ++spot;  // inside an escape decoded
      at = spot < spots->count ? spots->at[spot] : n;
      if (source != destination || out != i) CopyDown(destination + out, source + i, at - i);
    } else {
      at = i + copy(source + i, destination + out, n - i);
    }
    out += at - i;
    i = at;
    if (i == n) break;
    uint8_t bytes[2];
    const uint32_t count = Escape(source + i, n - i, bytes);
    if (count == 0) {
      // The "%" of an escape that does not decode: what follows it is walked
      // as ordinary text.
      failed.Add(out);
      destination[out++] = kPercent;
      ++i;
      continue;
    }
    destination[out] = bytes[0];
    if (count == 2) destination[out + 1] = bytes[1];
    any = 1;
    i += count == 2 ? 6 : 3;
    if (next->overflow) {
      // The next pass reads everything from the first spot on.
    } else if (spots == nullptr) {
      NoteSpots(failed, out, bytes, count, next);  // this pass met every "%" itself
    } else {
      NoteSpots(destination, out, count, next);  // it stepped over some
    }
    out += count;
  }
  return {out, any};
}

extern "C" uint32_t FirstEscape(const uint8_t *text, uint32_t length, const PercentSpots *spots) {
  uint8_t bytes[2];
  for (uint32_t k = 0; k < spots->count; ++k) {
    const uint32_t p = spots->at[k];
    if (Escape(text + p, length - p, bytes) != 0) return p;
  }
  return length;
}

extern "C" uint32_t PercentDecode(const uint8_t *source, uint8_t *destination, uint32_t length,
                                  uint32_t limit, uint8_t *decoded) {
  PercentSpots next;
  const DecodedText text = DecodePass(CopyToPercent, source, destination, 0,
                                      length < limit ? length : limit, nullptr, &next);
  *decoded = text.decoded;
  return text.length;
}
