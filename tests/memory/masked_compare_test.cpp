#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "quorlin.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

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

TEST(Function08, Cases) {
  for (const MaskedCase &c : kMaskedCases) {
    const std::vector<uint8_t> first = RandomBytes(c.length + 64, c.length);
    std::vector<uint8_t> second = first;
    for (uint32_t at : c.differ_at) second[at] ^= 0x21;
    EXPECT_EQ(Function08(first.data(), second.data(), c.length, c.mask.data()), c.expected)
        << c.what;
  }
  EXPECT_EQ(Function08(nullptr, nullptr, 0, nullptr), 0u) << "length 0 reads nothing";
}

// Blocks whose unselected bytes lie on inaccessible pages, and a mask whose
// last needed word ends at one: reading any other byte or word faults.
TEST(Function08, ReadsSelectedBytesAndWholeMaskWordsOnly) {
  FencedPages first_pages(8192), second_pages(8192), mask_pages(4096);
  struct {
    uint32_t length, from, to;  // positions from to to - 1 are selected
  } const cases[] = {{100, 37, 90}, {64, 0, 1},     {64, 63, 64},
                     {33, 32, 33},  {1000, 5, 999}, {2048, 1024, 1056}};
  for (const auto &c : cases) {
    const uint32_t words = (c.length + 31) / 32;
    uint32_t *mask = reinterpret_cast<uint32_t *>(mask_pages.EndingAtFence(4 * words));
    for (uint32_t w = 0; w < words; ++w) mask[w] = 0;
    for (uint32_t i = c.from; i < c.to; ++i) mask[i / 32] |= 1u << (i % 32);
    const uint32_t selected = c.to - c.from;
    // Position `from` is the first accessible byte of the first block and
    // position `to - 1` the last accessible one of the second.
    uint8_t *first = first_pages.StartingAfterFence(selected) - c.from;
    uint8_t *second = second_pages.EndingAtFence(selected) - c.from;
    std::memset(first + c.from, 0x6E, selected);
    std::memset(second + c.from, 0x6E, selected);
    EXPECT_EQ(Function08(first, second, c.length, mask), 1u) << "length " << c.length;
    second[c.to - 1] ^= 1;
    EXPECT_EQ(Function08(first, second, c.length, mask), 0u) << "length " << c.length;
  }
}

}  // namespace
}  // namespace quorlin_test
