#include <gtest/gtest.h>

#include <cstring>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

class Compare : public testing::TestWithParam<const Candidate *> {
 protected:
  uint8_t Call(const void *a, const void *b, uint32_t n) {
    return As<CompareRoutine>(GetParam())(a, b, n);
  }
};

const uint32_t kCounts[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,   14,  15,
                            16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,   30,  31,
                            32, 33, 34, 35, 36, 37, 38, 39, 40, 63, 64, 65, 255, 1020, 4096};

// Equal ranges, and ranges that differ in one byte: the first, the last, and
// one inside a middle 8-byte block, at every pair of alignments.
TEST_P(Compare, MatchesModelAtEveryAlignment) {
  for (uint32_t n : kCounts) {
    const std::vector<uint8_t> content = RandomBytes(n, n);
    for (size_t align_a = 0; align_a < 8; ++align_a) {
      for (size_t align_b = 0; align_b < 8; ++align_b) {
        GuardedBuffer a(n, align_a), b(n, align_b);
        if (n != 0) std::memcpy(a.data(), content.data(), n);
        if (n != 0) std::memcpy(b.data(), content.data(), n);
        ASSERT_EQ(Call(a.data(), b.data(), n), n == 0 ? 0 : 1) << "n=" << n;
        for (uint32_t at : {0u, n - 1, (n / 8 / 2) * 8 + 3}) {
          if (at >= n) continue;
          b.data()[at] ^= 0x40;
          ASSERT_EQ(Call(a.data(), b.data(), n), 0) << "n=" << n << " differ at " << at;
          b.data()[at] ^= 0x40;
        }
        ASSERT_TRUE(a.GuardsIntact() && b.GuardsIntact());
      }
    }
  }
}

TEST_P(Compare, CountZeroIsDifferentWithoutReading) { EXPECT_EQ(Call(nullptr, nullptr, 0), 0); }

TEST_P(Compare, SameRangeIsEqual) {
  const std::vector<uint8_t> bytes = RandomBytes(100, 7);
  for (uint32_t n = 1; n <= 100; ++n) EXPECT_EQ(Call(bytes.data(), bytes.data(), n), 1);
}

// A single differing byte at every position of ranges around the step sizes
// (4- and 8-byte words, 32-byte units, 128-byte steps, the 256-byte boundary
// and the long runs from 1024 bytes on, with their 256-byte groups), so no
// byte escapes the compare, whatever path covers it.
TEST_P(Compare, FindsADifferenceAtEveryPosition) {
  const uint32_t kSizes[] = {1,   3,   7,   8,   15,  16,   17,   31,   32,   33,   63,
                             64,  65,  95,  96,  127, 128,  129,  191,  255,  256,  257,
                             300, 383, 384, 385, 640, 1023, 1024, 1025, 1056, 1311, 2080};
  for (uint32_t n : kSizes) {
    const std::vector<uint8_t> content = RandomBytes(n, 3 * n);
    for (size_t align : {0, 5}) {
      GuardedBuffer a(n, align), b(n, 3);
      std::memcpy(a.data(), content.data(), n);
      std::memcpy(b.data(), content.data(), n);
      ASSERT_EQ(Call(a.data(), b.data(), n), 1) << "n=" << n;
      for (uint32_t at = 0; at < n; ++at) {
        b.data()[at] ^= 0x01;
        ASSERT_EQ(Call(a.data(), b.data(), n), 0) << "n=" << n << " differ at " << at;
        ASSERT_EQ(Call(b.data(), a.data(), n), 0) << "n=" << n << " differ at " << at;
        b.data()[at] ^= 0x01;
      }
    }
  }
}

// Ranges that end at an inaccessible page, and that start just after one: a
// read outside either range faults. Every count up to 320, so the start (or
// the end) takes every position within 64 bytes, and counts just above 1024,
// 4096 and 8192.
TEST_P(Compare, ReadsNothingOutsideTheRanges) {
  FencedPages first(16384), second(16384);
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 320; ++n) counts.push_back(n);
  for (uint32_t base : {1024u, 4096u, 8192u}) {
    for (uint32_t k = 0; k < 64; ++k) counts.push_back(base + k);
  }
  for (uint32_t n : counts) {
    uint8_t *a = first.EndingAtFence(n);
    uint8_t *b = second.StartingAfterFence(n);
    std::memset(a, 0x5C, n);
    std::memset(b, 0x5C, n);
    ASSERT_EQ(Call(a, b, n), n == 0 ? 0 : 1) << "n=" << n;
    ASSERT_EQ(Call(b, a, n), n == 0 ? 0 : 1) << "n=" << n;
    if (n == 0) continue;
    a[n - 1] ^= 1;  // the last byte before the fence
    ASSERT_EQ(Call(a, b, n), 0) << "n=" << n;
    a[n - 1] ^= 1;
    b[0] ^= 1;  // the first byte after the fence
    ASSERT_EQ(Call(b, a, n), 0) << "n=" << n;
    b[0] ^= 1;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Compare, testing::ValuesIn(RunnableCandidates(kSlotCompare)),
                         CandidateName<testing::TestParamInfo<const Candidate *>>);

}  // namespace
}  // namespace quorlin_test
