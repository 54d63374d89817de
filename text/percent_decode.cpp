#include "text/percent_decode.h"

#if defined(__x86_64__)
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

// A forward copy, right for a destination at or below the source, as
// decoding in place needs.
inline void CopyDown(uint8_t *d, const uint8_t *s, uint32_t n) {
#if defined(_WIN32)
  // The DLL links no C runtime. String moves go element by element upward, so
  // an overlap with the destination below the source comes out right.
  uintptr_t words = n / 4, bytes = n % 4;
  __asm__ volatile("rep movsl" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
#else
  __builtin_memmove(d, s, n);
#endif
}

// Where the next pass has to start looking, given an escape decoded to
// `count` bytes at output position out. A "%" that failed within the five
// bytes before it now has other bytes after it, and a decoded "%" is new: the
// earliest of these. Later escapes can only give later positions.
uint32_t NextStart(const uint8_t *d, uint32_t out, uint32_t count) {
  for (uint32_t p = out >= 5 ? out - 5 : 0; p < out + count; ++p) {
    if (d[p] == kPercent) return p;
  }
  return kNone;
}

}  // namespace

extern "C" uint32_t FindPercent(const uint8_t *p, uint32_t n) {
  uint32_t i = 0;
#if defined(__x86_64__)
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

extern "C" DecodedText DecodePass(FindPercentRoutine find, const uint8_t *source,
                                  uint8_t *destination, uint32_t start, uint32_t n) {
  uint32_t i = start, out = start, next = kNone;
  uint8_t any = 0;
  // Every escape is read whole before its bytes are written, and the output
  // never gets ahead of the input, so destination may be source.
  for (;;) {
    const uint32_t at = i + find(source + i, n - i);
    if (source != destination || out != i) CopyDown(destination + out, source + i, at - i);
    out += at - i;
    i = at;
    if (i == n) break;
    const uint32_t left = n - i;
    uint32_t count = 0;
    if (left >= 6 && source[i + 1] == 'u') {
      const int first = HexByte(source + i + 2), second = HexByte(source + i + 4);
      if (first != kNotADigit && second != kNotADigit) {
        destination[out] = static_cast<uint8_t>(first);
        destination[out + 1] = static_cast<uint8_t>(second);
        count = 2;
        i += 6;
      }
    } else if (left >= 3 && source[i + 1] != 'u') {
      const int byte = HexByte(source + i + 1);
      if (byte != kNotADigit) {
        destination[out] = static_cast<uint8_t>(byte);
        count = 1;
        i += 3;
      }
    }
    if (count == 0) {
      // The "%" of an escape that does not decode: what follows it is walked
      // as ordinary text.
      destination[out++] = kPercent;
      ++i;
      continue;
    }
    any = 1;
    if (next == kNone) next = NextStart(destination, out, count);
    out += count;
  }
  return {out, next == kNone ? out : next, any};
}

extern "C" uint32_t PercentDecode(const uint8_t *source, uint8_t *destination, uint32_t length,
                                  uint32_t limit, uint8_t *decoded) {
  const DecodedText text = DecodePass(FindPercent, source, destination, 0,
                                      length < limit ? length : limit);
  *decoded = text.decoded;
  return text.length;
}
