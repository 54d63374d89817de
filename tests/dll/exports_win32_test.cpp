// Each export called as a host calls it, with its convention checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

// Function03 takes its three arguments in registers and has no result.
TEST(Exports, Function03UpdatesTheRunningValueInPlace) {
  const void *function03 = Export("Function03");
  ASSERT_NE(function03, nullptr);
  struct {
    uint32_t start;
    const char *data;
    uint32_t count;
    uint32_t expected;
  } const cases[] = {{0, "a", 1, 0xA864DB20},
                     {0, "ab", 2, 0x0D4326D9},
                     {0xFFFFFFFF, "abc", 3, 0xF9825DC8},
                     {0x12345678, nullptr, 0, 0x12345678}};
  for (const auto &c : cases) {
    GuardedBuffer running(4);
    std::memcpy(running.data(), &c.start, 4);
    CallRecord record;
    CallRegister(function03, Arg(running.data()), Arg(c.data), c.count, &record);
    uint32_t result;
    std::memcpy(&result, running.data(), 4);
    EXPECT_EQ(result, c.expected) << c.count;
    EXPECT_TRUE(running.GuardsIntact());
    EXPECT_CONVENTIONS_KEPT(record);
  }
  CallRecord record;
  CallRegister(function03, 0, 0, 0, &record);  // count 0 touches neither address
  EXPECT_CONVENTIONS_KEPT(record);
}

// Function02 takes eight arguments on the stack and removes them, with its
// work buffer from the TANDREL.dll beside the library.
TEST(Exports, Function02NormalizesWithTheStackConvention) {
  const void *function02 = Export("Function02");
  ASSERT_NE(function02, nullptr);
  std::vector<uint8_t> output(100, 0xEE), text(500 * 260, 0xCC);
  std::vector<uint32_t> starts(500, 7);
  std::vector<uint8_t *> lines;
  for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
  uint32_t count = 0, total = 0;
  const char input[] = "ab c\n(d)e+f\n\n%41%2541\nx";
  const uint32_t args[] = {Arg(output.data()), Arg(input),  Arg(starts.data()), Arg(lines.data()),
                           Arg(&count),        Arg(&total), sizeof input - 1,   100};
  CallRecord record;
  CallStack(function02, args, 8, &record);
  EXPECT_CONVENTIONS_KEPT(record);
  EXPECT_EQ(record.eax, 0u) << "FreeMemory's result";
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(total, 9u);
  EXPECT_EQ(std::string(output.begin(), output.begin() + 10), std::string("ABCDEFAAX\0", 10));
  EXPECT_EQ((std::vector<uint32_t>(starts.begin(), starts.begin() + 6)),
            (std::vector<uint32_t>{1, 4, 7, 9, 9, 0}));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(lines[2]), 2), "AA");

  uint32_t nothing[8] = {};  // capacity 0: no pointer is used
  CallStack(function02, nothing, 8, &record);
  EXPECT_CONVENTIONS_KEPT(record);
}

}  // namespace
}  // namespace quorlin_test
