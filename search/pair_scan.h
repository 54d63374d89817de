// The native build's fast substring scan, shared by the AVX2 search and the
// string position: a window can only match where the buffer holds the
// pattern's first byte at its start and the pattern's last byte at its end,
// so both are compared at a vector's width of window starts at once and only
// the windows that pass both are compared in full.
//
// Repetitive input (a run of one byte, a pattern that nearly matches
// everywhere) makes most windows pass the filter and fail late. The full
// compares are counted, and once they outweigh the bytes scanned the rest of
// the buffer goes to the two-way algorithm, whose time is linear in the
// buffer's length whatever the input.
//
// Reads: every vector load lies within the buffer's bytes (the last block is
// one load that ends exactly at the buffer's end), and the pattern is read
// byte and word-wise within its own bytes only.
//
// Everything has internal linkage: each file that includes this compiles its
// own copy with its own instruction set.
#ifndef QUORLIN_SEARCH_PAIR_SCAN_H
#define QUORLIN_SEARCH_PAIR_SCAN_H

#include <stddef.h>
#include <stdint.h>

namespace {

// The number of leading bytes in which a and b agree, out of count.
inline size_t EqualPrefix(const uint8_t *a, const uint8_t *b, size_t count) {
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint64_t x, y;
    __builtin_memcpy(&x, a + k, 8);
    __builtin_memcpy(&y, b + k, 8);
    if (x != y) return k + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
  }
  while (k < count && a[k] == b[k]) ++k;
  return k;
}

// The start of the pattern's maximal suffix under the byte order (or its
// reverse), and that suffix's period: one half of the critical factorisation.
inline int64_t MaximalSuffix(const uint8_t *pattern, int64_t m, bool reversed, int64_t *period) {
  int64_t suffix = -1, j = 0, k = 1, p = 1;
  while (j + k < m) {
    const uint8_t a = pattern[j + k], b = pattern[suffix + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - suffix;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      suffix = j;
      j = suffix + 1;
      k = p = 1;
    }
  }
  *period = p;
  return suffix;
}

// Two-way search (Crochemore and Perrin): the offset of the leftmost
// occurrence of the pattern's m bytes in the text's n, or -1. Linear time,
// constant space; reads only text[0, n) and pattern[0, m). 1 <= m.
inline int64_t TwoWay(const uint8_t *text, int64_t n, const uint8_t *pattern, int64_t m) {
  int64_t period_forward, period_reversed;
  const int64_t forward = MaximalSuffix(pattern, m, false, &period_forward);
  const int64_t reversed = MaximalSuffix(pattern, m, true, &period_reversed);
  const int64_t split = forward > reversed ? forward : reversed;
  int64_t period = forward > reversed ? period_forward : period_reversed;

  if (split + 1 + period <= m &&
      EqualPrefix(pattern, pattern + period, static_cast<size_t>(split + 1)) ==
          static_cast<size_t>(split + 1)) {
    // A periodic pattern: after a match of the right half, the first m - period
    // bytes of the next window are already known to match.
    int64_t known = -1;
    for (int64_t j = 0; j <= n - m;) {
      int64_t i = (split > known ? split : known) + 1;
      while (i < m && pattern[i] == text[i + j]) ++i;
      if (i < m) {
        j += i - split;
        known = -1;
        continue;
      }
      i = split;
      while (i > known && pattern[i] == text[i + j]) --i;
      if (i <= known) return j;
      j += period;
      known = m - period - 1;
    }
    return -1;
  }

  const int64_t left = split + 1, right = m - split - 1;
  period = (left > right ? left : right) + 1;
  for (int64_t j = 0; j <= n - m;) {
    int64_t i = split + 1;
    while (i < m && pattern[i] == text[i + j]) ++i;
    if (i < m) {
      j += i - split;
      continue;
    }
    i = split;
    while (i >= 0 && pattern[i] == text[i + j]) --i;
    if (i < 0) return j;
    j += period;
  }
  return -1;
}

// The filter at one vector width, written with the compiler's vector types:
// Bytes is a vector of signed chars (the type byte compares give), Signs its
// instruction set's gather of every byte's top bit into a mask. The two loads
// are unaligned: window starts and ends lie anywhere.
template <class Bytes, int (*Signs)(Bytes)>
struct VectorLanes {
  static constexpr int64_t kLanes = sizeof(Bytes);
  using Vector = Bytes;
  static Vector Broadcast(uint8_t byte) { return Vector{} + static_cast<signed char>(byte); }
  static uint32_t FirstAndLast(const uint8_t *at, Vector first, Vector last, int64_t m) {
    Vector starts, ends;
    __builtin_memcpy(&starts, at, sizeof starts);
    __builtin_memcpy(&ends, at + m - 1, sizeof ends);
    return static_cast<uint32_t>(Signs((starts == first) & (ends == last)));
  }
};

// Full compares allowed before the switch to the two-way search: this many,
// plus kCompareWeight per window start scanned so far. A compared byte counts
// one, a window that passed the filter one more.
enum : int64_t { kCompareAllowance = 1024, kCompareWeight = 2 };

// The leftmost occurrence of the pattern's m bytes among the text's n, or -1;
// 1 <= m <= n. Lanes gives the vector width (kLanes window starts, at most 32)
// and FirstAndLast(at, first, last, m), the mask of starts s in
// [at, at + kLanes) whose byte is the pattern's first and whose byte s + m - 1
// its last.
template <class Lanes>
__attribute__((always_inline)) inline int64_t FindByFirstAndLast(const uint8_t *text, int64_t n,
                                                                 const uint8_t *pattern,
                                                                 int64_t m) {
  const int64_t starts = n - m + 1;
  const size_t inner = m > 2 ? static_cast<size_t>(m - 2) : 0;
  int64_t compared = 0;
  // Verifies the windows of the mask, the block's starts from `at` on; the
  // result, -1 for none, or -2 once the compares outweigh the scan.
  const auto verify = [&](int64_t at, uint32_t mask, int64_t *found) {
    for (; mask != 0; mask &= mask - 1) {
      const int64_t s = at + __builtin_ctz(mask);
      const size_t equal = EqualPrefix(text + s + 1, pattern + 1, inner);
      if (equal == inner) {
        *found = s;
        return true;
      }
      compared += static_cast<int64_t>(equal) + 1;
      if (compared > kCompareAllowance + kCompareWeight * s) {
        const int64_t rest = TwoWay(text + s + 1, n - s - 1, pattern, m);
        *found = rest < 0 ? -1 : s + 1 + rest;
        return true;
      }
    }
    return false;
  };

  int64_t found = -1;
  if (starts < Lanes::kLanes) {
    // Too short for one load within the text: byte by byte. Fewer than kLanes
    // windows, so the compares stay within kLanes * m.
    for (int64_t s = 0; s < starts; ++s) {
      if (text[s] == pattern[0] && text[s + m - 1] == pattern[m - 1] &&
          EqualPrefix(text + s + 1, pattern + 1, inner) == inner) {
        return s;
      }
    }
    return -1;
  }
  const typename Lanes::Vector first = Lanes::Broadcast(pattern[0]);
  const typename Lanes::Vector last = Lanes::Broadcast(pattern[m - 1]);
  const int64_t final_block = starts - Lanes::kLanes;
  int64_t s = 0;
  // Two blocks per step while both lie before the last one, with one branch
  // for the common case that neither holds a candidate.
  for (; s + Lanes::kLanes <= final_block; s += 2 * Lanes::kLanes) {
    const uint32_t low = Lanes::FirstAndLast(text + s, first, last, m);
    const uint32_t high = Lanes::FirstAndLast(text + s + Lanes::kLanes, first, last, m);
    if ((low | high) == 0) continue;
    if (low != 0 && verify(s, low, &found)) return found;
    if (high != 0 && verify(s + Lanes::kLanes, high, &found)) return found;
  }
  for (; s < final_block; s += Lanes::kLanes) {
    const uint32_t mask = Lanes::FirstAndLast(text + s, first, last, m);
    if (mask != 0 && verify(s, mask, &found)) return found;
  }
  // One last block that ends at the last window start, without the starts
  // the loop has already seen.
  const uint32_t seen = static_cast<uint32_t>(s - final_block);
  const uint32_t mask = Lanes::FirstAndLast(text + final_block, first, last, m);
  const uint32_t fresh = seen >= 32 ? 0 : mask & ~((uint32_t{1} << seen) - 1);
  if (fresh != 0 && verify(final_block, fresh, &found)) return found;
  return -1;
}

}  // namespace

#endif
