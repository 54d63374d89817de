#include "quorlin.h"

namespace {

// Loads that may be unaligned: the length lies just before the first
// character, wherever that is, and the units are at any offset.
int32_t LengthOf(const uint8_t *text) {
  int32_t length;
  __builtin_memcpy(&length, text - 4, sizeof length);
  return length;
}

uint16_t UnitAt(const uint8_t *at) {
  uint16_t unit;
  __builtin_memcpy(&unit, at, sizeof unit);
  return unit;
}

// Two characters per compare, from the window's start. The units stop short
// of the last character for odd lengths and take it once more for even ones,
// so no load reaches past the window or the pattern.
bool WindowEqual(const uint8_t *window, const uint8_t *pattern, int32_t m) {
  for (int32_t k = 0; k < m - 1; k += 2) {
    if (UnitAt(window + k) != UnitAt(pattern + k)) return false;
  }
  return true;
}

// Looks for the pattern's last character at the window ends p = m - 1 to
// n - 1, two positions per step at first and four per step while four remain
// ahead. A position at n or beyond is never read. A single character needs
// no verification, hence the variant of its own.
template <bool kSingleCharacter>
int32_t ScanForLastCharacter(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  const uint8_t last = pattern[m - 1];
  const auto window_ends_at = [&](int32_t p) {
    return string[p] == last &&
           (kSingleCharacter || WindowEqual(string + (p - (m - 1)), pattern, m));
  };
  // 1-based position of the window that ends at p.
  const auto found = [m](int32_t p) { return p - m + 2; };
  int32_t p = m - 1;
  for (;;) {
    if (p >= n) return 0;
    if (window_ends_at(p)) return found(p);
    if (p + 1 >= n) return 0;
    if (window_ends_at(p + 1)) return found(p + 1);
    p += 2;
    while (p <= n - 3) {
      if (window_ends_at(p)) return found(p);
      if (window_ends_at(p + 1)) return found(p + 1);
      if (window_ends_at(p + 2)) return found(p + 2);
      if (p + 3 >= n) return 0;
      if (window_ends_at(p + 3)) return found(p + 3);
      p += 4;
    }
  }
}

}  // namespace

extern "C" int32_t QUORLIN_REGCALL Function09(const void *pattern_text, const void *string_text) {
  if (string_text == nullptr || pattern_text == nullptr) return 0;
  const uint8_t *pattern = static_cast<const uint8_t *>(pattern_text);
  const uint8_t *string = static_cast<const uint8_t *>(string_text);
  const int32_t m = LengthOf(pattern);
  const int32_t n = LengthOf(string);
  if (n < m || m <= 0) return 0;
  if (m == 1) return ScanForLastCharacter<true>(string, n, pattern, m);
  return ScanForLastCharacter<false>(string, n, pattern, m);
}
