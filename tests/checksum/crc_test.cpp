#include "checksum/crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// The CRC step bit by bit, with no table: the byte enters the top of the
// lane, and each bit shifted out of the top brings the polynomial in.
uint32_t BitwiseStep(uint32_t lane, uint8_t byte) {
  lane ^= uint32_t{byte} << 24;
  for (int bit = 0; bit < 8; ++bit) {
    lane = (lane & 0x80000000u) != 0 ? (lane << 1) ^ kPolynomial : lane << 1;
  }
  return lane;
}

// One lane: the bytes at first, first + 2, ... (the odd last byte goes to the
// even lane, which is where it already lies).
uint32_t BitwiseLane(uint32_t start, const uint8_t *data, size_t count, size_t first) {
  uint32_t lane = start;
  for (size_t i = first; i < count; i += 2) lane = BitwiseStep(lane, data[i]);
  return lane;
}

uint32_t TwoLaneModel(uint32_t start, const uint8_t *data, size_t count) {
  if (count == 0) return start;
  return BitwiseLane(start, data, count, 0) ^ BitwiseLane(start, data, count, 1);
}

TEST(CrcTable, HoldsTheRemainderOfEveryByte) {
  for (uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(CrcTable[i], BitwiseStep(0, static_cast<uint8_t>(i))) << "entry " << i;
  }
  const uint32_t first_four[] = {0x00000000, 0x04C11DB7, 0x09823B6E, 0x0D4326D9};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(CrcTable[i], first_four[i]);
  EXPECT_EQ(CrcTable[255], 0xB1F740B4u);
}

class Crc : public testing::TestWithParam<const Candidate *> {
 protected:
  uint32_t Run(uint32_t start, const void *data, uint32_t count) {
    uint32_t running = start;
    As<CrcRoutine>(GetParam())(&running, data, count);
    return running;
  }
  uint32_t Run(uint32_t start, const std::string &text) {
    return Run(start, text.data(), static_cast<uint32_t>(text.size()));
  }
};

TEST_P(Crc, GivesTheWorkedValues) {
  struct {
    uint32_t start;
    const char *text;
    uint32_t expected;
  } const cases[] = {
      {0, "a", 0xA864DB20},  // entry 0x61: step(0, b) XOR 0
      {0, "ab", 0x0D4326D9},
      {0, "abc", 0xB73D8601},
      {0xFFFFFFFF, "abc", 0xF9825DC8},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Run(c.start, c.text), c.expected) << c.text << " from " << std::hex << c.start;
  }
}

// Start values with the top bit set or clear, all ones, and a mixed one:
// the start enters the first steps of both lanes.
constexpr uint32_t kStarts[] = {0, 0xFFFFFFFF, 0x80000000, 0x9E3779B9};

// Each lane against its own bitwise model, over sizes that end on either
// lane and cross every block a candidate works in (past a second round of
// the widest, 512 bytes, with every tail after it), at every alignment
// within 64 bytes; only the 4 bytes of the running value are written.
TEST_P(Crc, MatchesTheBitwiseLanes) {
  for (uint32_t n = 0; n <= 1160; ++n) {
    const std::vector<uint8_t> bytes = RandomBytes(n, n + 1);
    for (uint32_t start : kStarts) {
      const uint32_t expected = TwoLaneModel(start, bytes.data(), n);
      for (size_t align = 0; align < 64; ++align) {
        GuardedBuffer data(n, align), running(4);
        if (n != 0) std::memcpy(data.data(), bytes.data(), n);
        std::memcpy(running.data(), &start, 4);
        As<CrcRoutine>(GetParam())(reinterpret_cast<uint32_t *>(running.data()), data.data(), n);
        uint32_t result;
        std::memcpy(&result, running.data(), 4);
        ASSERT_EQ(result, expected) << "n=" << n << " align " << align << " start " << start;
        ASSERT_TRUE(running.GuardsIntact() && data.GuardsIntact());
      }
    }
  }
}

// Longer runs of whole rounds, each followed by every kind of tail.
TEST_P(Crc, MatchesTheBitwiseLanesOnLongData) {
  const std::vector<uint8_t> large = RandomBytes((1 << 20) + 64, 9);
  for (uint32_t n :
       {511u, 512u, 513u, 1023u, 1024u, 1031u, 1055u, 4095u, 4096u, 4097u, 65567u, 1u << 20}) {
    for (size_t align : {0, 1, 15, 33, 63}) {
      const uint32_t start = kStarts[(n + align) % 4];
      ASSERT_EQ(Run(start, large.data() + align, n), TwoLaneModel(start, large.data() + align, n))
          << "n=" << n << " align " << align;
    }
  }
}

// Bytes equal pair by pair drive both lanes alike, whatever the start.
TEST_P(Crc, EqualLanesCancel) {
  EXPECT_EQ(Run(0x5A5A5A5A, "aabb"), 0u);
  for (uint32_t start : {0u, 1u, 0xFFFFFFFFu, 0x80000000u}) {
    std::vector<uint8_t> pairs;
    for (uint8_t b : RandomBytes(127, start)) pairs.insert(pairs.end(), {b, b});
    EXPECT_EQ(Run(start, pairs.data(), static_cast<uint32_t>(pairs.size())), 0u) << start;
  }
}

// Each call restarts both lanes from the one combined value.
TEST_P(Crc, PiecesDifferFromOneJoinedUpdate) { EXPECT_NE(Run(Run(0, "ab"), "cd"), Run(0, "abcd")); }

TEST_P(Crc, OddLastByteEntersTheEvenLaneOnly) {
  const std::vector<uint8_t> bytes = RandomBytes(33, 3);
  const uint32_t start = 0xC0FFEE11;
  const uint32_t even = BitwiseLane(start, bytes.data(), 33, 0);
  const uint32_t odd_of_32 = BitwiseLane(start, bytes.data(), 32, 1);
  EXPECT_EQ(Run(start, bytes.data(), 33), even ^ odd_of_32);
  EXPECT_EQ(Run(start, bytes.data(), 1), BitwiseStep(start, bytes[0]) ^ start);
}

TEST_P(Crc, CountZeroTouchesNothing) {
  As<CrcRoutine>(GetParam())(nullptr, nullptr, 0);
  EXPECT_EQ(Run(0xDEADBEEF, nullptr, 0), 0xDEADBEEFu);
}

// Data that ends at an inaccessible page, and data that starts just after
// one, with the other end at every alignment within 64 bytes; each count
// range crosses the short path, the blocks, the rounds and the tails.
TEST_P(Crc, ReadsNothingOutsideTheData) {
  FencedPages pages(8192);
  std::vector<uint32_t> counts;
  for (uint32_t n = 1; n <= 640; ++n) counts.push_back(n);
  for (uint32_t n = 4032; n <= 4160; ++n) counts.push_back(n);
  counts.push_back(8192);
  for (uint32_t n : counts) {
    for (uint8_t *data : {pages.EndingAtFence(n), pages.StartingAfterFence(n)}) {
      const std::vector<uint8_t> bytes = RandomBytes(n, n);
      std::memcpy(data, bytes.data(), n);
      ASSERT_EQ(Run(7, data, n), TwoLaneModel(7, bytes.data(), n)) << "n=" << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Crc, testing::ValuesIn(RunnableCandidates(kSlotCrc)),
                         CandidateName<testing::TestParamInfo<const Candidate *>>);

}  // namespace
}  // namespace quorlin_test
