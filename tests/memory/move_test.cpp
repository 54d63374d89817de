#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"
#include "tests/support/x87.h"

namespace quorlin_test {
namespace {

class Move : public testing::TestWithParam<const Candidate *> {
 protected:
  void Call(const void *source, void *destination, uint32_t count) {
    As<MoveRoutine>(GetParam())(source, destination, count);
  }
};

// Every short case, the 32-byte boundary between the loop-free moves and the
// unit loops, counts around the 64- and 128-byte steps with every remainder,
// the 256-byte end of the loop-free 32-byte units and the 512 bytes from
// which the scalar move hands the middle to a string move.
std::vector<uint32_t> DisjointCounts() {
  std::vector<uint32_t> counts;
  for (uint32_t n = 1; n <= 40; ++n) counts.push_back(n);
  for (uint32_t n : {41u,  47u,  48u,  63u,  64u,  65u,  67u,  68u,   71u,   72u,  127u,
                     128u, 129u, 132u, 135u, 136u, 191u, 192u, 255u,  256u,  257u, 300u,
                     383u, 384u, 385u, 511u, 512u, 513u, 515u, 1020u, 1024u, 4099u}) {
    counts.push_back(n);
  }
  return counts;
}

TEST_P(Move, DisjointRangesAtEveryAlignment) {
  for (uint32_t n : DisjointCounts()) {
    const std::vector<uint8_t> content = RandomBytes(n, n);
    for (size_t align_d = 0; align_d < 8; ++align_d) {
      for (size_t align_s : {0, 1, 4, 7}) {
        GuardedBuffer source(n, align_s), destination(n, align_d, 0x3C);
        std::memcpy(source.data(), content.data(), n);
        Call(source.data(), destination.data(), n);
        ASSERT_EQ(std::memcmp(destination.data(), content.data(), n), 0)
            << "n=" << n << " destination alignment " << align_d << " source " << align_s;
        ASSERT_EQ(std::memcmp(source.data(), content.data(), n), 0) << "source changed, n=" << n;
        ASSERT_TRUE(destination.GuardsIntact()) << "n=" << n << " alignment " << align_d;
        ASSERT_TRUE(source.GuardsIntact()) << "n=" << n;
      }
    }
  }
}

// Source and destination in one buffer, the destination shifted from the
// source by a few bytes either way, against a copy through a separate
// buffer. Every candidate gets this right in both directions, MoveMmx
// included, so Function06 does whichever routine its slot holds.
TEST_P(Move, OverlappingRangesMoveAsThroughASeparateBuffer) {
  const int kShifts[] = {-129, -128, -33, -32, -9, -8, -3, -1, 1, 3, 8, 9, 32, 33, 128, 129};
  const uint32_t kCounts[] = {5,  7,  9,   16,  17,  20,  25,  32,  33,  40,
                              64, 65, 100, 129, 200, 256, 257, 300, 513, 1000};
  constexpr int kMargin = 136;  // room for the shift, and bytes around it that must stay
  for (int shift : kShifts) {
    for (uint32_t n : kCounts) {
      for (size_t align = 0; align < 8; ++align) {
        GuardedBuffer buffer(n + 2 * kMargin, align);
        const std::vector<uint8_t> before = RandomBytes(buffer.size(), n * 16 + align);
        std::memcpy(buffer.data(), before.data(), buffer.size());
        std::vector<uint8_t> expected = before;
        std::memcpy(expected.data() + kMargin + shift, before.data() + kMargin, n);
        uint8_t *source = buffer.data() + kMargin;
        Call(source, source + shift, n);
        ASSERT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size()), 0)
            << "shift " << shift << " n=" << n << " alignment " << align;
        ASSERT_TRUE(buffer.GuardsIntact()) << "shift " << shift << " n=" << n;
      }
    }
  }
}

// The pointers lie on an inaccessible page: any read or write faults.
TEST_P(Move, TouchesNothingForCountZeroHugeCountsOrTheSameRange) {
  FencedPages pages(4096);
  uint8_t *const fenced = pages.EndingAtFence(0);
  struct Case {
    uint8_t *source, *destination;
    uint32_t count;
  } const cases[] = {
      {fenced, fenced + 64, 0},
      {fenced + 64, fenced, 0},
      {fenced, fenced + 64, 0x80000000},
      {fenced + 64, fenced, 0x80000001},
      {fenced, fenced + 1, 0xFFFFFFFF},
      {fenced, fenced, 1},
      {fenced, fenced, 8},
      {fenced, fenced, 33},
      {fenced, fenced, 1000},
      {fenced, fenced, 0x7FFFFFFF},
  };
  for (const Case &c : cases) Call(c.source, c.destination, c.count);
}

// The attach timing moves 1020 bytes from WorkArea byte 0 to byte 1024; the
// modular exponentiation copies its 1024-byte base.
TEST_P(Move, MovesTheTimedAndTheBaseCopySizes) {
  const std::vector<uint8_t> sample = RandomBytes(1024, 1020);
  std::memcpy(WorkArea, sample.data(), 1024);
  std::memset(WorkArea + 1024, 0, kWorkAreaSize - 1024);
  Call(WorkArea, WorkArea + 1024, 1020);
  EXPECT_EQ(std::memcmp(WorkArea + 1024, sample.data(), 1020), 0);
  EXPECT_EQ(std::memcmp(WorkArea, sample.data(), 1024), 0);
  for (size_t i = 1024 + 1020; i < kWorkAreaSize; ++i) EXPECT_EQ(WorkArea[i], 0) << i;

  for (size_t align : {0, 3, 4}) {
    GuardedBuffer base(1024, align), copy(1024, 0);
    std::memcpy(base.data(), sample.data(), 1024);
    Call(base.data(), copy.data(), 1024);
    EXPECT_EQ(std::memcmp(copy.data(), sample.data(), 1024), 0) << "alignment " << align;
    EXPECT_TRUE(copy.GuardsIntact());
  }
}

// The caller's x87 code must find every register free afterwards: MoveScalar
// pops every unit it loaded, MoveMmx empties the MMX state.
TEST_P(Move, CallerX87CodeStillWorks) {
  const std::vector<uint8_t> content = RandomBytes(1000, 87);
  std::vector<uint8_t> target(1000 + 9);
  for (uint32_t n : {1u, 8u, 20u, 32u, 33u, 100u, 1000u}) {
    for (int shift : {0, 9}) {
      std::memcpy(target.data(), content.data(), n);
      Call(target.data(), target.data() + shift, n);
      const X87State state = ReadX87State();
      EXPECT_EQ(state.tag, 0xFFFF) << "n=" << n << " shift " << shift;
      EXPECT_EQ(state.top, 0) << "n=" << n << " shift " << shift;
      EXPECT_EQ(SumEightOnesOnX87(), 8) << "n=" << n << " shift " << shift;
    }
  }
}

// Source and destination ending at an inaccessible page, or starting just
// after one, for every count up to 320 (every position within 64 bytes) and
// counts just above 1024 and 4096: a wider load or store than the range faults.
TEST_P(Move, TouchesNothingOutsideTheRangesAtEveryAlignment) {
  FencedPages source_pages(8192), destination_pages(8192);
  std::vector<uint32_t> counts;
  for (uint32_t n = 1; n <= 320; ++n) counts.push_back(n);
  for (uint32_t base : {1024u, 4096u}) {
    for (uint32_t k = 0; k < 64; ++k) counts.push_back(base + k);
  }
  for (uint32_t n : counts) {
    const std::vector<uint8_t> content = RandomBytes(n, n + 11);
    for (bool source_at_end : {false, true}) {
      uint8_t *source =
          source_at_end ? source_pages.EndingAtFence(n) : source_pages.StartingAfterFence(n);
      uint8_t *destination = source_at_end ? destination_pages.StartingAfterFence(n)
                                           : destination_pages.EndingAtFence(n);
      std::memcpy(source, content.data(), n);
      std::memset(destination, 0, n);
      Call(source, destination, n);
      ASSERT_EQ(std::memcmp(destination, content.data(), n), 0) << "n=" << n;
    }
  }
}

// Large moves on each of the AVX2 move's long paths: a string move when
// source and destination share their offset in a cache line (from 32 KiB),
// streamed stores when they are apart and do not (from 16 MiB), cached
// vector steps otherwise, each just above its size and with offsets that
// select it or not.
struct LargeApart {
  uint32_t count;
  size_t source_offset, destination_offset;
};
constexpr LargeApart kLargeApart[] = {
    {(32u << 10) + 37, 0, 0}, {(32u << 10) + 37, 13, 13}, {(32u << 10) + 37, 13, 16},
    {(5u << 20) + 37, 0, 3},  {(5u << 20) + 37, 13, 13},  {(16u << 20) + 37, 0, 3},
    {(16u << 20) + 37, 5, 5},
};

TEST_P(Move, LargeMovesApart) {
  for (const LargeApart &c : kLargeApart) {
    const std::vector<uint8_t> content = RandomBytes(c.count, c.count);
    GuardedBuffer source(c.count, c.source_offset), destination(c.count, c.destination_offset);
    std::memcpy(source.data(), content.data(), c.count);
    Call(source.data(), destination.data(), c.count);
    ASSERT_EQ(std::memcmp(destination.data(), content.data(), c.count), 0)
        << "n=" << c.count << " offsets " << c.source_offset << ", " << c.destination_offset;
    ASSERT_TRUE(destination.GuardsIntact()) << "n=" << c.count;
    ASSERT_TRUE(source.GuardsIntact()) << "n=" << c.count;
  }
}

// Overlapping large moves: the destination below the source by a multiple
// of the line size takes the string move, by other distances the upward
// steps; above it, the downward steps.
TEST_P(Move, LargeMovesOverlapping) {
  const uint32_t kCounts[] = {(32u << 10) + 37, (5u << 20) + 37};
  const int kShifts[] = {-128, -64, -100, 64, 77};
  constexpr int kMargin = 128;
  for (uint32_t n : kCounts) {
    const std::vector<uint8_t> content = RandomBytes(n + 2 * kMargin, n);
    for (int shift : kShifts) {
      for (size_t align : {0, 13}) {
        GuardedBuffer buffer(content.size(), align);
        std::memcpy(buffer.data(), content.data(), buffer.size());
        std::vector<uint8_t> expected = content;
        std::memmove(expected.data() + kMargin + shift, content.data() + kMargin, n);
        Call(buffer.data() + kMargin, buffer.data() + kMargin + shift, n);
        ASSERT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size()), 0)
            << "n=" << n << " shift " << shift << " alignment " << align;
        ASSERT_TRUE(buffer.GuardsIntact()) << "n=" << n << " shift " << shift;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Move, testing::ValuesIn(RunnableCandidates(kSlotMove)),
                         CandidateName<testing::TestParamInfo<const Candidate *>>);

}  // namespace
}  // namespace quorlin_test
