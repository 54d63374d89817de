// Each export called as a host calls it, with its convention checked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/dll/conventions.h"
#include "tests/dll/dll.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

uint32_t Arg(const void *p) { return reinterpret_cast<uint32_t>(p); }

// Function04 answers in AL alone: the upper 24 bits of EAX are not looked at.
TEST(Exports, Function04AnswersInAl) {
  const void *function04 = Export("Function04");
  ASSERT_NE(function04, nullptr);
  const std::vector<uint8_t> bytes = RandomBytes(300, 4);
  std::vector<uint8_t> other = bytes;
  other[150] ^= 1;
  struct {
    const uint8_t *second;
    uint32_t count;
    uint8_t expected;
  } const cases[] = {{bytes.data(), 300, 1}, {other.data(), 300, 0}, {other.data(), 150, 1},
                     {bytes.data(), 0, 0},   {other.data(), 151, 0}, {bytes.data(), 7, 1}};
  for (const auto &c : cases) {
    CallRecord record;
    CallRegister(function04, Arg(bytes.data()), Arg(c.second), c.count, &record);
    EXPECT_EQ(record.eax & 0xFF, c.expected) << "count " << c.count;
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

// Function07 takes five arguments on the stack and removes them, on the
// paths that transform and on those that ignore the selector alike. Bytes
// behind the last whole element keep the destination's 0xEE.
TEST(Exports, Function07TransformsThroughTheStackConvention) {
  const void *function07 = Export("Function07");
  ASSERT_NE(function07, nullptr);
  struct {
    uint32_t selector;
    std::vector<uint8_t> source, operand, expected;
  } const cases[] = {
      {2 << 16 | 4, {0xFF, 0xFF, 0, 0, 1, 2, 3}, {1, 0, 0, 0}, {0, 0, 1, 0, 0xEE, 0xEE, 0xEE}},
      {1 << 16 | 1, {0, 1, 2, 3, 4}, {0xFF}, {0xFF, 0xFE, 0xFD, 0xFC, 0xFB}},
      {6 << 16 | 2, {0, 0x80, 1, 0, 7}, {}, {0, 0x80, 0xFF, 0xFF, 0xEE}},
      {4 << 16 | 8,
       {0, 0, 0, 0, 0, 0, 0, 0x80, 1, 2, 3},
       {33},
       {1, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE}},
      {9 << 16 | 8, {0, 0, 0, 0, 1, 0, 0, 0}, {}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {2 << 16 | 3, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {10 << 16 | 4, {1, 2, 3, 4}, {1, 1, 1, 1}, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> destination(c.source.size(), 0xEE);
    const uint32_t args[] = {Arg(c.source.data()), Arg(destination.data()),
                             static_cast<uint32_t>(c.source.size()), Arg(c.operand.data()),
                             c.selector};
    CallRecord record;
    CallStack(function07, args, 5, &record);
    EXPECT_EQ(destination, c.expected) << std::hex << "selector " << c.selector;
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

}  // namespace
}  // namespace quorlin_test
