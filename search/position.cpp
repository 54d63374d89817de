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
typedef signed char Bytes16 __attribute__((vector_size(16)));
int Signs16(Bytes16 v) { return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)); }
using Sse2Lanes = VectorLanes<Bytes16, Signs16>;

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

// Flags of the window starts among the four at `at` whose first character is
// the pattern's (in every byte of firsts) and whose last character, m - 1
// further on, is its last (lasts): a byte of the or-ed differences is zero
// only where both agree.
template <bool kSingleCharacter>
uint32_t Candidates(const uint8_t *at, int32_t m, uint32_t firsts, uint32_t lasts) {
  if (kSingleCharacter) return ZeroBytes(LoadAt<uint32_t>(at) ^ firsts);
  return ZeroBytes((LoadAt<uint32_t>(at) ^ firsts) | (LoadAt<uint32_t>(at + m - 1) ^ lasts));
}

// Window starts s from 0 to n - m, eight at a time while the
// words that hold their last characters lie within the string: per four
// starts one word of first characters at s and one of last characters at
// s + m - 1, compared with the two characters in every byte. Whatever is left
// goes one start at a time. A single character needs no compare beyond the
// scan, hence the variant of its own.
template <bool kSingleCharacter>
int32_t ScanByWords(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  const uint8_t first = pattern[0], last = pattern[m - 1];
  const uint32_t firsts = first * 0x01010101u, lasts = last * 0x01010101u;
  const int32_t starts = n - m + 1;
  // A flag may be false (see ZeroBytes): the first and last characters are
  // compared again.
  const auto matches_at = [&](int32_t s) {
    return string[s] == first &&
           (kSingleCharacter || (string[s + m - 1] == last && WindowEqual(string + s, pattern, m)));
  };
  int32_t s = 0;
  if (starts >= 8) {
    // By address, which leaves the 32-bit target one more register.
    const uint8_t *at = string;
    const uint8_t *const final_step = string + (starts - 8);
    while (at <= final_step) {
      const uint32_t low = Candidates<kSingleCharacter>(at, m, firsts, lasts);
      const uint32_t high = Candidates<kSingleCharacter>(at + 4, m, firsts, lasts);
      if ((low | high) == 0) {
        at += 8;
        continue;
      }
      at += low != 0 ? __builtin_ctz(low) / 8 : 4 + __builtin_ctz(high) / 8;
      if (matches_at(static_cast<int32_t>(at - string))) {
        return static_cast<int32_t>(at - string) + 1;
      }
      ++at;
    }
    s = static_cast<int32_t>(at - string);
  }
  for (; s < starts; ++s) {
    if (matches_at(s)) return s + 1;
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
