// Each export called as a host calls it, with its convention checked.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/bignum/powmod_cases.h"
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

// Function05 is stdcall: five arguments on the stack, removed by the
// routine. Stored GMP answers for one-word, limb-crossing, even, full-size and
// zero moduli, and the result written over the base.
TEST(Exports, Function05RemovesItsArgumentsAndGivesGmpsAnswers) {
  const void *function05 = Export("Function05");
  ASSERT_NE(function05, nullptr);
  for (const PowModCase &c : kFixedCases) {
    const PowModInputs in = MakeInputs(c);
    for (bool over_base : {false, true}) {
      Number base = in.base, result(kBigNumberWords, 0xDEADBEEF);
      uint32_t *out = over_base ? base.data() : result.data();
      const uint32_t args[] = {in.bit_count, Arg(in.modulus.data()), Arg(in.exponent.data()),
                               Arg(base.data()), Arg(out)};
      CallRecord record;
      CallStack(function05, args, 5, &record);
      EXPECT_EQ(Hex(Number(out, out + kBigNumberWords)), c.answer)
          << "seed " << c.seed << (over_base ? ", over the base" : "");
      if (!over_base) {
        EXPECT_EQ(base, in.base) << "seed " << c.seed;
      }
      EXPECT_CONVENTIONS_KEPT(record);
    }
  }
}

// Function06 in registers, nothing on the stack: disjoint and overlapping
// ranges in both directions, and the counts that move nothing.
TEST(Exports, Function06MovesInRegisters) {
  const void *function06 = Export("Function06");
  ASSERT_NE(function06, nullptr);
  struct {
    int shift;  // destination minus source
    uint32_t count;
  } const cases[] = {{40, 1},    {40, 33},          {-1040, 1000}, {1024, 1024}, {-1, 100},
                     {-9, 1000}, {1, 100},          {9, 1000},     {3, 7},       {0, 1000},
                     {40, 0},    {40, 0x80000000u}, {-3, 20}};
  for (const auto &c : cases) {
    const uint32_t moved = static_cast<int32_t>(c.count) > 0 ? c.count : 0;
    const size_t source_at = 16 + (c.shift < 0 ? -c.shift : 0);
    GuardedBuffer buffer(source_at + moved + (c.shift > 0 ? c.shift : 0) + 16, 1);
    const std::vector<uint8_t> before = RandomBytes(buffer.size(), c.count);
    std::memcpy(buffer.data(), before.data(), buffer.size());
    std::vector<uint8_t> expected = before;
    std::memmove(expected.data() + source_at + c.shift, before.data() + source_at, moved);
    uint8_t *source = buffer.data() + source_at;
    CallRecord record;
    CallRegister(function06, Arg(source), Arg(source + c.shift), c.count, &record);
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size()), 0)
        << "shift " << c.shift << " count " << c.count;
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

// Function08 is stdcall: four arguments on the stack, removed by the routine,
// the answer in the whole of EAX.
TEST(Exports, Function08AnswersInEaxAndRemovesItsArguments) {
  const void *function08 = Export("Function08");
  ASSERT_NE(function08, nullptr);
  const std::vector<uint8_t> first = RandomBytes(100, 8);
  std::vector<uint8_t> second = first;
  second[40] ^= 0x10;
  const uint32_t kAll[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const uint32_t kSkip40[] = {0xFFFFFFFF, 0xFFFFFEFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const uint32_t kNone[] = {0, 0, 0, 0};
  struct {
    uint32_t length;
    const uint32_t *mask;
    uint32_t expected;
  } const cases[] = {{100, kAll, 0}, {100, kSkip40, 1}, {40, kAll, 1},
                     {41, kAll, 0},  {100, kNone, 0},   {0, kAll, 0}};
  for (const auto &c : cases) {
    const uint32_t args[] = {Arg(first.data()), Arg(second.data()), c.length, Arg(c.mask)};
    CallRecord record;
    CallStack(function08, args, 4, &record);
    EXPECT_EQ(record.eax, c.expected) << "length " << c.length;
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

}  // namespace
}  // namespace quorlin_test
