#include "text/percent_decode.h"

namespace {

constexpr int kNotADigit = -1;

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

}  // namespace

extern "C" uint32_t PercentDecode(const uint8_t *source, uint8_t *destination, uint32_t length,
                                  uint32_t limit, uint8_t *decoded) {
  const uint32_t n = length < limit ? length : limit;
  uint32_t out = 0;
  uint8_t any = 0;
  // Every escape is read whole before its bytes are written, and the output
  // never gets ahead of the input, so destination may be source.
  for (uint32_t i = 0; i < n;) {
    const uint8_t c = source[i];
    if (c == '%' && n - i >= 6 && source[i + 1] == 'u') {
      const int first = HexByte(source + i + 2), second = HexByte(source + i + 4);
      if (first != kNotADigit && second != kNotADigit) {
        destination[out++] = static_cast<uint8_t>(first);
        destination[out++] = static_cast<uint8_t>(second);
        any = 1;
        i += 6;
        continue;
      }
    } else if (c == '%' && n - i >= 3 && source[i + 1] != 'u') {
      const int byte = HexByte(source + i + 1);
      if (byte != kNotADigit) {
        destination[out++] = static_cast<uint8_t>(byte);
        any = 1;
        i += 3;
        continue;
      }
    }
    // A literal byte, or the "%" of an escape that does not decode: what
    // follows it is walked as ordinary text.
    destination[out++] = c;
    ++i;
  }
  *decoded = any;
  return out;
}
