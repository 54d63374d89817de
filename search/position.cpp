#include "quorlin.h"
#include "scalar/forms.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>

#include "search/pair_scan.h"
#elif defined(__aarch64__)
#include "search/neon_lanes.h"
#endif

namespace {

// Loads that may be unaligned: the length lies just before the first
// character, wherever that is, and the units are at any offset.
int32_t LengthOf(const uint8_t *text) {
  int32_t length;
  __builtin_memcpy(&length, text - 4, sizeof length);
  return length;
}

#if QUORLIN_X86_64_FORMS

// x86-64 always has SSE2: 16 window starts per step, no detection needed.
typedef signed char Bytes16 __attribute__((vector_size(16)));
int Signs16(Bytes16 v) { return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)); }
using Sse2Lanes = VectorLanes<Bytes16, Signs16>;

int32_t Position(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  return static_cast<int32_t>(FindByFirstAndLast<Sse2Lanes>(string, n, pattern, m) + 1);
}

#elif defined(__aarch64__)

// AArch64 always has NEON: 32 window starts per block, no detection needed.
int32_t Position(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  return static_cast<int32_t>(FindByFirstAndLast<NeonLanes>(string, n, pattern, m) + 1);
}

#else

template <typename T>
T LoadAt(const uint8_t *at) {
  T value;
  __builtin_memcpy(&value, at, sizeof value);
  return value;
}

// Whether the window's characters 1 to m - 2 are the pattern's, once its
// first and last are known to be: four at a time, the last four ending just
// before the last character (overlapping the ones before), so nothing outside
// the window or the pattern is read.
bool InnerEqual(const uint8_t *window, const uint8_t *pattern, int32_t m) {
  const int32_t end = m - 1;
  if (end - 1 < 4) {
    for (int32_t k = 1; k < end; ++k) {
      if (window[k] != pattern[k]) return false;
    }
    return true;
  }
  for (int32_t k = 1; k < end - 4; k += 4) {
    if (LoadAt<uint32_t>(window + k) != LoadAt<uint32_t>(pattern + k)) return false;
  }
  return LoadAt<uint32_t>(window + end - 4) == LoadAt<uint32_t>(pattern + end - 4);
}

enum : uint32_t { kLowBits = 0x01010101u, kHighBits = 0x80808080u };

// The pattern, with its first and last characters in every byte of a word.
struct Sought {
  const uint8_t *pattern;
  int32_t m;
  uint32_t firsts, lasts;
};

Sought SoughtOf(const uint8_t *pattern, int32_t m) {
  return {pattern, m, pattern[0] * kLowBits, pattern[m - 1] * kLowBits};
}

// A byte per window of the four that start at `at`, zero only where the
// window's first character is the pattern's and so is its last, m - 1
// further on. A single character has no last one to compare.
template <bool kSingleCharacter>
uint32_t Differences(const Sought &sought, const uint8_t *at) {
  const uint32_t firsts = LoadAt<uint32_t>(at) ^ sought.firsts;
  if (kSingleCharacter) return firsts;
  return firsts | (LoadAt<uint32_t>(at + sought.m - 1) ^ sought.lasts);
}

// The top bit of every byte of x that is zero. The lowest flag always marks a
// zero byte; a flag above it may come from the borrow alone.
uint32_t ZeroBytes(uint32_t x) { return (x - kLowBits) & ~x & kHighBits; }

// Within kHighBits, a flag for every byte of x that is zero, but also for a
// byte 0x80 and for bytes above a zero one. One operation fewer than
// ZeroBytes, for the test whether there is any: the bits outside kHighBits
// are noise, so that several words are or-ed and masked once.
uint32_t ZeroOr80Bytes(uint32_t x) { return (x - kLowBits) ^ x; }

// Whether the window holds the pattern: two characters per compare from its
// start, the units stopping short of the last character for odd lengths and
// taking it once more for even ones, so no load reaches past the window.
bool WindowEqual(const uint8_t *window, const uint8_t *pattern, int32_t m) {
  for (int32_t k = 0; k < m - 1; k += 2) {
    if (LoadAt<uint16_t>(window + k) != LoadAt<uint16_t>(pattern + k)) return false;
  }
  return true;
}

// The first window from `at` to before `to` that holds the pattern, or null,
// a start at a time: its last character first, then the whole window. Where
// the pattern's first and last characters are common (few distinct letters),
// most word tests flag a window and this loop, with one compare per start
// before any verification, costs less.
const uint8_t *FindByLast(const Sought &sought, const uint8_t *at, const uint8_t *to) {
  const int32_t m = sought.m;
  const uint8_t last = sought.pattern[m - 1];
  const auto holds = [&](const uint8_t *window) {
    return window[m - 1] == last && WindowEqual(window, sought.pattern, m);
  };
  for (; to - at >= 4; at += 4) {
    if (holds(at)) return at;
    if (holds(at + 1)) return at + 1;
    if (holds(at + 2)) return at + 2;
    if (holds(at + 3)) return at + 3;
  }
  for (; at < to; ++at) {
    if (holds(at)) return at;
  }
  return nullptr;
}

// Windows verified after a word test beyond one per kDenseSpacing starts
// since `base` make the rest of the scan go a start at a time: more often
// than that, going over a flagged word again costs more than a compare per
// start. One tally serves all the scans of one string;
// `scans` counts those of the samples that gave up.
constexpr int32_t kDenseSpacing = 24;

struct Tally {
  const uint8_t *base;
  int32_t verified, scans;
};

bool Dense(const Tally &tally, const uint8_t *at) {
  return tally.verified > static_cast<int32_t>(at - tally.base) / kDenseSpacing;
}

// Within kHighBits, nonzero if any of the 16 starts from `at` may hold the
// pattern.
template <bool kSingleCharacter>
uint32_t AnyOf16(const Sought &sought, const uint8_t *at) {
  return (ZeroOr80Bytes(Differences<kSingleCharacter>(sought, at)) |
          ZeroOr80Bytes(Differences<kSingleCharacter>(sought, at + 4)) |
          ZeroOr80Bytes(Differences<kSingleCharacter>(sought, at + 8)) |
          ZeroOr80Bytes(Differences<kSingleCharacter>(sought, at + 12))) &
         kHighBits;
}

// The first window that holds the pattern among the starts from `at` on, or
// null: every start before `to` is looked at, and those after it up to three
// more (never one at `end`, one past the string's last start). Sixteen starts
// per step with one test of their four words together; a step with a flag
// goes over its starts again a word at a time, from each word's lowest flag,
// which is exact, to just after it. The starts that no word holds whole
// before `end` go one at a time.
template <bool kSingleCharacter>
const uint8_t *FindFrom(const Sought &sought, const uint8_t *at, const uint8_t *to,
                        const uint8_t *end, Tally *tally) {
  while (at < to && end - at >= 4) {
    while (to - at >= 16 && __builtin_expect(AnyOf16<kSingleCharacter>(sought, at) == 0, 1)) {
      at += 16;
    }
    const uint8_t *const step_end = to - at >= 16 ? at + 16 : to;
    while (at < step_end && end - at >= 4) {
      const uint32_t flags = ZeroBytes(Differences<kSingleCharacter>(sought, at));
      if (flags == 0) {
        at += 4;
        continue;
      }
      at += __builtin_ctz(flags) / 8;
      if (kSingleCharacter) return at;
      ++tally->verified;
      if (Dense(*tally, at)) return FindByLast(sought, at, to);
      if (InnerEqual(at, sought.pattern, sought.m)) return at;
      ++at;
    }
  }
  const uint8_t first = sought.pattern[0], last = sought.pattern[sought.m - 1];
  for (; at < to; ++at) {
    if (at[0] == first && (kSingleCharacter || (at[sought.m - 1] == last &&
                                                InnerEqual(at, sought.pattern, sought.m)))) {
      return at;
    }
  }
  return nullptr;
}

// 1-based, 0 for none.
int32_t PositionOf(const uint8_t *window, const uint8_t *string) {
  return window == nullptr ? 0 : static_cast<int32_t>(window - string) + 1;
}

// Every window start s from 0 to n - m, by words. All in one body: short
// strings and early matches pay no calls.
template <bool kSingleCharacter>
__attribute__((flatten)) int32_t ScanByWords(const uint8_t *string, int32_t n,
                                             const uint8_t *pattern, int32_t m) {
  const uint8_t *const end = string + (n - m + 1);
  Tally tally = {string, 0, 0};
  return PositionOf(FindFrom<kSingleCharacter>(SoughtOf(pattern, m), string, end, end, &tally),
                    string);
}

// Patterns of kPairedLength characters or more, in strings of kPairedStarts
// window starts or more, are sought by samples of their characters: for
// fewer, building the table costs more than the samples save.
constexpr int32_t kPairedLength = 8, kPairedStarts = 512;

// The table holds the pattern's first pieces, at most this many.
constexpr int32_t kMostPieces = 16;

// Bit 0: whether the characters at `at` and one further on may be one of the
// pairs in the table, 32 x 32 bits by their low five bits (bit a & 31 of
// entry b & 31 for the pair a, b). The letters of either case are distinct in
// those bits; other characters share them.
struct Pairs {
  enum : int32_t { kLength = 2 };
  uint32_t bits[32];
  static uint32_t Slot(const uint8_t *at) { return (at[1] & 31u) << 5 | (at[0] & 31u); }
  uint32_t Bits(const uint8_t *at) const { return bits[at[1] & 31] >> (at[0] & 31); }
};

// The same for runs of eight characters, by a 10-bit hash of both their
// words. Text of few distinct letters holds every pair of the pattern
// everywhere, but few of its runs of eight.
struct Grams {
  enum : int32_t { kLength = 8 };
  uint32_t bits[32];
  static uint32_t Slot(const uint8_t *at) {
    return ((LoadAt<uint32_t>(at) * 0x9E3779B1u) ^ LoadAt<uint32_t>(at + 4)) * 0x85EBCA6Bu >> 22;
  }
  uint32_t Bits(const uint8_t *at) const {
    const uint32_t slot = Slot(at);
    return bits[slot >> 5] >> (slot & 31);
  }
};

// Patterns this long or longer try the runs of eight once the pairs give up:
// shorter ones leave too few runs to sample far apart.
constexpr int32_t kGramLength = 12;

// Window scans allowed beyond one per 64 bytes of the string sampled: more
// often than that they cost more than the samples save.
constexpr int32_t kScanAllowance = 4;

// A window that matches holds the pattern's piece j (its kLength characters
// from j on) at its own start plus j. With the pattern's first `stride`
// pieces in the table, every window that starts from `from` to
// from + stride - 1 holds one of them at from + stride - 1, so none of these
// can match unless the characters there are a piece of the table. One piece
// is sampled per `stride` starts, two per test, and the windows of a sample
// found in the table are scanned by words. Each sample lies within the window
// of the first start it covers. Returns the window found or null; where the
// scans grow too frequent (text that holds the pieces everywhere), stops and
// leaves in *rest the first start not looked at, else `end`.
template <class Pieces>
const uint8_t *FindBySamples(const Sought &sought, const uint8_t *from, const uint8_t *end,
                             const uint8_t **rest, Tally *tally) {
  const int32_t m = sought.m;
  const int32_t most = m - Pieces::kLength + 1;
  const int32_t stride = most < kMostPieces ? most : kMostPieces;
  Pieces pieces = {};
  for (int32_t k = 0; k < stride; ++k) {
    const uint32_t slot = Pieces::Slot(sought.pattern + k);
    pieces.bits[slot >> 5] |= 1u << (slot & 31);
  }
  const uint8_t *const start = from;
  int32_t scans = 0;
  *rest = end;
  for (; from < end; from += stride) {
    while (end - from > stride &&
           ((pieces.Bits(from + stride - 1) | pieces.Bits(from + 2 * stride - 1)) & 1) == 0) {
      from += 2 * stride;
    }
    if (from >= end) break;
    if ((pieces.Bits(from + stride - 1) & 1) == 0) continue;
    const uint8_t *const to = end - from > stride ? from + stride : end;
    const uint8_t *const found = FindFrom<false>(sought, from, to, end, tally);
    if (found != nullptr) return found;
    if (++scans > kScanAllowance + static_cast<int32_t>((from - start) / 64)) {
      tally->scans += scans;
      *rest = to;
      return nullptr;
    }
  }
  return nullptr;
}

// The starts from `rest` on, where the pairs gave up: runs of eight if the
// pairs' scans verified windows often (few distinct letters), then, where
// those give up too or the scans were cheap (a run of one letter that the
// pattern's last one ends), every start by words. Out of line, so that the
// pairs' loop keeps its registers.
__attribute__((noinline)) const uint8_t *FindAfterPairs(const Sought &sought, const uint8_t *rest,
                                                        const uint8_t *end, Tally *tally) {
  if (sought.m >= kGramLength && 4 * tally->verified > tally->scans) {
    const uint8_t *const found = FindBySamples<Grams>(sought, rest, end, &rest, tally);
    if (found != nullptr || rest == end) return found;
  }
  return FindFrom<false>(sought, rest, end, end, tally);
}

int32_t ScanBySamples(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  const Sought sought = SoughtOf(pattern, m);
  const uint8_t *const end = string + (n - m + 1);
  const uint8_t *rest = string;
  Tally tally = {string, 0, 0};
  const uint8_t *found = FindBySamples<Pairs>(sought, rest, end, &rest, &tally);
  if (found == nullptr && rest < end) found = FindAfterPairs(sought, rest, end, &tally);
  return PositionOf(found, string);
}

int32_t Position(const uint8_t *string, int32_t n, const uint8_t *pattern, int32_t m) {
  if (m == 1) return ScanByWords<true>(string, n, pattern, m);
  if (m >= kPairedLength && n - m + 1 >= kPairedStarts) return ScanBySamples(string, n, pattern, m);
  return ScanByWords<false>(string, n, pattern, m);
}

#endif

}  // namespace

extern "C" int32_t QUORLIN_REGCALL StringPosition(const void *pattern_text,
                                                  const void *string_text) {
  if (string_text == nullptr || pattern_text == nullptr) return 0;
  const uint8_t *pattern = static_cast<const uint8_t *>(pattern_text);
  const uint8_t *string = static_cast<const uint8_t *>(string_text);
  const int32_t m = LengthOf(pattern);
  const int32_t n = LengthOf(string);
  if (n < m || m <= 0) return 0;
  return Position(string, n, pattern, m);
}
