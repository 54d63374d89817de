// The scalar routines' machine-dependent pieces, in whichever form this build
// compiles (x86 string instructions and bit scan, or the plain loops): exactly
// the bytes asked for are read and written, upward, so that a destination
// below its source comes out as memmove would make it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scalar/bit_scan.h"
#include "scalar/string_ops.h"
#include "tests/support/guarded.h"

namespace {

using quorlin_test::FencedPages;
using quorlin_test::GuardedBuffer;
using quorlin_test::RandomBytes;

constexpr uint32_t kWord = sizeof(uintptr_t);
constexpr uint32_t kMaxBytes = 41;  // past five 8-byte words

// The two moves, as byte counts: MoveWordsUpward takes whole words only.
struct Mover {
  const char *name;
  uint32_t unit;  // the counts it takes are multiples of this
  void (*move)(const uint8_t *s, uint8_t *d, uint32_t n);
};
const Mover kMovers[] = {
    {"MoveWordsUpward", kWord,
     [](const uint8_t *s, uint8_t *d, uint32_t n) { MoveWordsUpward(s, d, n / kWord); }},
    {"MoveBytesUpward", 1,
     [](const uint8_t *s, uint8_t *d, uint32_t n) { MoveBytesUpward(s, d, n); }},
};

TEST(ScalarPieces, MovesReadOnlyTheirSourceAndWriteOnlyTheirDestination) {
  FencedPages pages(4096);
  const std::vector<uint8_t> content = RandomBytes(kMaxBytes, 7);
  for (const Mover &m : kMovers) {
    for (uint32_t n = 0; n <= kMaxBytes; n += m.unit) {
      for (uint32_t offset = 0; offset < 8; ++offset) {
        uint8_t *source = pages.EndingAtFence(n);  // a read past the end faults
        std::memcpy(source, content.data(), n);
        GuardedBuffer destination(n, offset, 0x5A);
        m.move(source, destination.data(), n);
        ASSERT_EQ(std::memcmp(destination.data(), content.data(), n), 0)
            << m.name << " n=" << n << " offset " << offset;
        ASSERT_TRUE(destination.GuardsIntact()) << m.name << " n=" << n << " offset " << offset;
      }
    }
  }
}

TEST(ScalarPieces, MovesToADestinationBelowTheSourceAsMemmove) {
  constexpr uint32_t kMargin = 16;
  const std::vector<uint8_t> before = RandomBytes(kMaxBytes + 2 * kMargin, 11);
  for (const Mover &m : kMovers) {
    for (uint32_t n = 0; n <= kMaxBytes; n += m.unit) {
      for (uint32_t below = 0; below <= kWord + 1; ++below) {
        std::vector<uint8_t> buffer = before, expected = before;
        std::memmove(expected.data() + kMargin - below, expected.data() + kMargin, n);
        m.move(buffer.data() + kMargin, buffer.data() + kMargin - below, n);
        ASSERT_EQ(buffer, expected) << m.name << " n=" << n << " below " << below;
      }
    }
  }
}

TEST(ScalarPieces, StoresWriteTheirValueOverExactlyTheirRange) {
  for (uint32_t n = 0; n <= kMaxBytes; ++n) {
    for (uint32_t offset = 0; offset < 8; ++offset) {
      GuardedBuffer zeroed(n, offset, 0x5A);
      ZeroBytes(zeroed.data(), n);
      ASSERT_EQ(std::vector<uint8_t>(zeroed.data(), zeroed.data() + n), std::vector<uint8_t>(n, 0))
          << "ZeroBytes n=" << n << " offset " << offset;
      ASSERT_TRUE(zeroed.GuardsIntact()) << "ZeroBytes n=" << n << " offset " << offset;

      const uint32_t words = n / 4;
      GuardedBuffer filled(4 * words, offset, 0x5A);
      StoreWords32(filled.data(), 0x80C0E0F1u, words);
      for (uint32_t i = 0; i < words; ++i) {
        uint32_t word;
        std::memcpy(&word, filled.data() + 4 * i, 4);
        ASSERT_EQ(word, 0x80C0E0F1u) << "StoreWords32 words=" << words << " word " << i;
      }
      ASSERT_TRUE(filled.GuardsIntact()) << "StoreWords32 words=" << words << " offset " << offset;
    }
  }
}

TEST(ScalarPieces, LowestBitIndexIgnoresTheBitsAbove) {
  for (uintptr_t bit = 0; bit < 32; ++bit) {
    const uint32_t alone = uint32_t{1} << bit;
    EXPECT_EQ(LowestBitIndex(alone), bit);
    EXPECT_EQ(LowestBitIndex(~(alone - 1)), bit) << "with every bit above set";
    EXPECT_EQ(LowestBitIndex(alone | 0x80000000u), bit) << "with the top bit set";
  }
}

}  // namespace
