#include "memory/masked_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

// Every candidate this processor runs, simplest first.
std::vector<const MaskedCompareCandidate *> RunnableMaskedCompares() {
  std::vector<const MaskedCompareCandidate *> found;
  for (uint32_t i = 0; i < MaskedCompareCandidateCount; ++i) {
    if (CpuCanRun(MaskedCompareCandidates[i].needs)) found.push_back(&MaskedCompareCandidates[i]);
  }
  return found;
}

class MaskedCompare : public testing::TestWithParam<const MaskedCompareCandidate *> {
 protected:
  uint32_t Run(const void *first, const void *second, uint32_t length, const uint32_t *mask) {
    return GetParam()->routine(first, second, length, mask);
  }
};

struct MaskedCase {
  const char *what;
  uint32_t length;
  std::vector<uint32_t> mask;
  std::vector<uint32_t> differ_at;  // positions where the second block differs from the first
  uint32_t expected;
};

const MaskedCase kMaskedCases[] = {
    {"length 0", 0, {0xFFFFFFFF}, {}, 0},
    {"no bit set, equal blocks", 40, {0, 0}, {}, 0},
    {"only bits beyond the length", 5, {0xFFFFFFE0}, {}, 0},
    {"every byte selected, equal", 64, {0xFFFFFFFF, 0xFFFFFFFF}, {}, 1},
    {"differences at unselected positions only", 40, {0x0000FF00, 0x1}, {0, 7, 16, 31, 33, 39}, 1},
    {"difference at the first selected position", 40, {0x0000FF00, 0x1}, {8}, 0},
    {"difference at the last selected position", 40, {0x0000FF00, 0x1}, {32}, 0},
    {"difference at a middle selected position", 40, {0x0000FF00, 0x1}, {12}, 0},
    {"selected difference beyond the length", 10, {0xFFFFFFFF}, {10, 31}, 1},
    {"one selected position, equal", 1, {0x1}, {}, 1},
    {"one selected position, different", 1, {0x1}, {0}, 0},
    {"length 33: bit 0 of word 1 selects position 32", 33, {0, 0x1}, {32}, 0},
    {"length 33: position 32 unselected", 33, {0xFFFFFFFF, 0xFFFFFFFE}, {32, 33}, 1},
    {"length 33: position 32 alone, equal", 33, {0, 0xFFFFFFFF}, {33, 40}, 1},
    {"bit 31 selects position 31", 32, {0x80000000}, {31}, 0},
    {"bit 7 of mask byte 3 selects position 31", 32, {0x80000000}, {30}, 1},
};

void ExpectCases(MaskedCompareRoutine compare) {
  for (const MaskedCase &c : kMaskedCases) {
    const std::vector<uint8_t> first = RandomBytes(c.length + 64, c.length);
    std::vector<uint8_t> second = first;
    for (uint32_t at : c.differ_at) second[at] ^= 0x21;
    EXPECT_EQ(compare(first.data(), second.data(), c.length, c.mask.data()), c.expected) << c.what;
  }
  EXPECT_EQ(compare(nullptr, nullptr, 0, nullptr), 0u) << "length 0 reads nothing";
}

TEST_P(MaskedCompare, Cases) { ExpectCases(GetParam()->routine); }

TEST(Function08, Cases) { ExpectCases(Function08); }

// The export calls the widest candidate this processor runs (the scalar one
// in the DLL, which has no other).
TEST(Function08, CallsTheWidestRunnableCandidate) {
  EXPECT_EQ(MaskedCompareChoice(), RunnableMaskedCompares().back()) << MaskedCompareChoice()->name;
}

// Mask words of every kind: all bits set (one alone, two and more in a row),
// none, and any other pattern; the lengths end on and off word boundaries.
std::vector<uint32_t> MaskOfKind(int kind, uint32_t words, uint32_t seed) {
  std::vector<uint32_t> mask(words);
  const std::vector<uint8_t> noise = RandomBytes(4 * words, seed);
  for (uint32_t w = 0; w < words; ++w) {
    uint32_t random;
    std::memcpy(&random, noise.data() + 4 * w, 4);
    switch (kind) {
      case 0:
        mask[w] = 0xFFFFFFFF;
        break;
      case 1:
        mask[w] = 0;
        break;
      case 2:
        mask[w] = random;
        break;
      default: {  // whole words, empty words and random ones, mixed
        const uint32_t pick = random % 4;
        mask[w] = pick < 2 ? 0xFFFFFFFF : pick == 2 ? 0 : random >> 7;
      }
    }
  }
  return mask;
}

bool ModelEqual(const uint8_t *a, const uint8_t *b, uint32_t length, const uint32_t *mask) {
  bool selected = false;
  for (uint32_t i = 0; i < length; ++i) {
    if (!((mask[i / 32] >> (i % 32)) & 1)) continue;
    if (a[i] != b[i]) return false;
    selected = true;
  }
  return selected;
}

// Lengths around every step the candidates take (32, 64 and 128 bytes) and
// long ones, at two alignments.
TEST_P(MaskedCompare, MatchesTheByteModelForEveryKindOfMask) {
  std::vector<uint32_t> lengths;
  for (uint32_t n = 1; n <= 130; ++n) lengths.push_back(n);
  for (uint32_t n :
       {191u, 192u, 255u, 256u, 257u, 320u, 383u, 384u, 385u, 449u, 1000u, 1024u, 4100u}) {
    lengths.push_back(n);
  }
  for (uint32_t length : lengths) {
    const uint32_t words = (length + 31) / 32;
    const std::vector<uint8_t> content = RandomBytes(length, length);
    for (int kind = 0; kind < 4; ++kind) {
      const std::vector<uint32_t> mask = MaskOfKind(kind, words, length * 4 + kind);
      for (size_t align : {0, 3}) {
        GuardedBuffer a(length, align), b(length, 7);
        std::memcpy(a.data(), content.data(), length);
        std::memcpy(b.data(), content.data(), length);
        // No difference, then one at each position in turn (every position
        // for short lengths, a spread of them for long ones).
        const uint32_t step = length <= 130 ? 1 : 7;
        ASSERT_EQ(Run(a.data(), b.data(), length, mask.data()),
                  ModelEqual(a.data(), b.data(), length, mask.data()))
            << "length " << length << " mask kind " << kind;
        for (uint32_t at = 0; at < length; at += step) {
          b.data()[at] ^= 0x10;
          ASSERT_EQ(Run(a.data(), b.data(), length, mask.data()),
                    ModelEqual(a.data(), b.data(), length, mask.data()))
              << "length " << length << " mask kind " << kind << " differ at " << at;
          b.data()[at] ^= 0x10;
        }
      }
    }
  }
}

// A mask with every bit set, also beyond the length, over blocks that end
// at an inaccessible page (or, for the second, start after one): the last
// word is not whole when the length ends inside it, so nothing past the
// length is read, for every length up to 200 and some long ones.
TEST_P(MaskedCompare, EveryBitSetReadsNothingPastTheLength) {
  FencedPages first_pages(8192), second_pages(8192), mask_pages(4096);
  std::vector<uint32_t> lengths;
  for (uint32_t n = 1; n <= 200; ++n) lengths.push_back(n);
  for (uint32_t n : {1000u, 4095u, 4096u, 4097u, 8190u}) lengths.push_back(n);
  for (uint32_t length : lengths) {
    const uint32_t words = (length + 31) / 32;
    uint32_t *mask = reinterpret_cast<uint32_t *>(mask_pages.EndingAtFence(4 * words));
    for (uint32_t w = 0; w < words; ++w) mask[w] = 0xFFFFFFFF;
    uint8_t *first = first_pages.EndingAtFence(length);
    uint8_t *second = second_pages.StartingAfterFence(length);
    std::memset(first, 0x42, length);
    std::memset(second, 0x42, length);
    ASSERT_EQ(Run(first, second, length, mask), 1u) << "length " << length;
    first[length - 1] ^= 1;
    ASSERT_EQ(Run(first, second, length, mask), 0u) << "length " << length;
    first[length - 1] ^= 1;
    second[0] ^= 1;
    ASSERT_EQ(Run(second, first, length, mask), 0u) << "length " << length;
  }
}

// Blocks whose unselected bytes lie on inaccessible pages, and a mask whose
// last needed word ends at one: reading any other byte or word faults. Runs
// of whole words stand beside partial ones, so only the selected bytes, and
// whole words of them, may be read.
TEST_P(MaskedCompare, ReadsSelectedBytesAndWholeMaskWordsOnly) {
  FencedPages first_pages(16384), second_pages(16384), mask_pages(4096);
  struct {
    uint32_t length, from, to;  // positions from to to - 1 are selected
  } const cases[] = {{100, 37, 90},    {64, 0, 1},         {64, 63, 64},   {33, 32, 33},
                     {1000, 5, 999},   {2048, 1024, 1056}, {96, 32, 64},   {160, 32, 128},
                     {130, 0, 130},    {200, 16, 96},      {200, 64, 193}, {4100, 0, 4100},
                     {4100, 32, 4096}, {4100, 31, 4097}};
  for (const auto &c : cases) {
    const uint32_t words = (c.length + 31) / 32;
    uint32_t *mask = reinterpret_cast<uint32_t *>(mask_pages.EndingAtFence(4 * words));
    for (uint32_t w = 0; w < words; ++w) mask[w] = 0;
    for (uint32_t i = c.from; i < c.to; ++i) mask[i / 32] |= 1u << (i % 32);
    const uint32_t selected = c.to - c.from;
    for (bool first_at_start : {true, false}) {
      uint8_t *first = (first_at_start ? first_pages.StartingAfterFence(selected)
                                       : first_pages.EndingAtFence(selected)) -
                       c.from;
      uint8_t *second = (first_at_start ? second_pages.EndingAtFence(selected)
                                        : second_pages.StartingAfterFence(selected)) -
                        c.from;
      std::memset(first + c.from, 0x6E, selected);
      std::memset(second + c.from, 0x6E, selected);
      EXPECT_EQ(Run(first, second, c.length, mask), 1u) << "length " << c.length;
      second[c.from] ^= 1;
      EXPECT_EQ(Run(first, second, c.length, mask), 0u) << "length " << c.length;
      second[c.from] ^= 1;
      first[c.to - 1] ^= 1;
      EXPECT_EQ(Run(first, second, c.length, mask), 0u) << "length " << c.length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, MaskedCompare, testing::ValuesIn(RunnableMaskedCompares()),
                         [](const testing::TestParamInfo<const MaskedCompareCandidate *> &info) {
                           return std::string(info.param->name);
                         });

}  // namespace
}  // namespace quorlin_test
