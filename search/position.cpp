#include "quorlin.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "search/pair_scan.h"
#endif

namespace {

// Loads that may be unaligned: the length lies just before the first
// character, wherever that is, and the units are at any offset.
int32_t LengthOf(const uint8_t *text) {
  int32_t length;
  __builtin_memcpy(&length, text - 4, sizeof length);
  return length;
}

#if defined(__x86_64__)

// x86-64 always has SSE2: 16 window starts per step, no detection needed.
struct Sse2Lanes {
  static constexpr int64_t kLanes = 16;
  using Vector = __m128i;
  static Vector Broadcast(uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static uint32_t FirstAndLast(const uint8_t *at, Vector first, Vector last, int64_t m) {
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + m - 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last));
    return static_cast<uint32_t>(_mm_movemask_epi8(both));
  }
};

int32_t Position(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  return static_cast<int32_t>(FindByFirstAndLast<Sse2Lanes>(string, n, pattern, m) + 1);
}

#else

template <typename T>
T LoadAt(const uint8_t *at) {
  T value;
  __builtin_memcpy(&value, at, sizeof value);
  return value;
}

// Two characters per compare, from the window's start. The units stop short
// of the last character for odd lengths and take it once more for even ones,
// so no load reaches past the window or the pattern.
bool WindowEqual(const uint8_t *window, const uint8_t *pattern, int32_t m) {
  for (int32_t k = 0; k < m - 1; k += 2) {
    if (LoadAt<uint16_t>(window + k) != LoadAt<uint16_t>(pattern + k)) return false;
  }
  return true;
}

// The top bit of every byte of x that is zero. The lowest flag always marks a
// zero byte; a flag above it may come from the borrow alone, which the
// caller's full compare rejects.
uint32_t ZeroBytes(uint32_t x) { return (x - 0x01010101u) & ~x & 0x80808080u; }

// Window starts s from 0 to n - m, four at a time while the word that holds
// their last characters lies within the string: one word of first characters
// at s and one of last characters at s + m - 1, compared with the two
// characters in every byte. Whatever is left goes one start at a time. A
// single character needs no compare beyond the scan, hence the variant of its
// own.
template <bool kSingleCharacter>
int32_t ScanByWords(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  const uint8_t first = pattern[0], last = pattern[m - 1];
  const uint32_t firsts = first * 0x01010101u, lasts = last * 0x01010101u;
  const int32_t starts = n - m + 1;
  const auto matches_at = [&](int32_t s) {
    return kSingleCharacter || (string[s + m - 1] == last && WindowEqual(string + s, pattern, m));
  };
  int32_t s = 0;
  while (s <= starts - 4) {
    uint32_t flags = ZeroBytes(LoadAt<uint32_t>(string + s + m - 1) ^ lasts);
    if (!kSingleCharacter && flags != 0) flags &= ZeroBytes(LoadAt<uint32_t>(string + s) ^ firsts);
    if (flags == 0) {
      s += 4;
      continue;
    }
    s += __builtin_ctz(flags) / 8;
    if (matches_at(s)) return s + 1;
    ++s;
  }
  for (; s < starts; ++s) {
    if (string[s + m - 1] == last && matches_at(s)) return s + 1;
  }
  return 0;
}

int32_t Position(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  if (m == 1) return ScanByWords<true>(string, n, pattern, m);
  return ScanByWords<false>(string, n, pattern, m);
}

#endif

}  // namespace

extern "C" int32_t QUORLIN_REGCALL Function09(const void *pattern_text, const void *string_text) {
  if (string_text == nullptr || pattern_text == nullptr) return 0;
  const uint8_t *pattern = static_cast<const uint8_t *>(pattern_text);
  const uint8_t *string = static_cast<const uint8_t *>(string_text);
  const int32_t m = LengthOf(pattern);
  const int32_t n = LengthOf(string);
  if (n < m || m <= 0) return 0;
  return Position(string, n, pattern, m);
}
