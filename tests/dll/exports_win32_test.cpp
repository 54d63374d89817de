// Each export called as a host calls it, with its convention checked.
#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace quorlin_test
