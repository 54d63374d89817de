// Each export called as a host calls it, with its convention checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "tests/bignum/powmod_cases.h"
#include "tests/dll/conventions.h"
#include "tests/dll/dll.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"
#include "tests/support/prefixed.h"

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

struct SearchCase {
  const char *buffer, *pattern;
  int32_t buffer_length, pattern_length, expected;
};

const SearchCase kSearchCases[] = {
    {"xababa", "aba", 6, 3, 1}, {"abcxyz", "xyz", 6, 3, 3}, {"abcxyz", "xyy", 6, 3, -1},
    {"ab", "abc", 2, 3, -1},    {"abc", "a", -1, 1, -1},    {"abc", "a", 3, -1, -1},
    {"abc", "", 3, 0, 0},
};

// Stack convention, four arguments: the routine removes 16 bytes.
void ExpectSearchCases(const void *search, const char *name) {
  for (const SearchCase &c : kSearchCases) {
    const uint32_t args[] = {Arg(c.buffer), Arg(c.pattern), static_cast<uint32_t>(c.buffer_length),
                             static_cast<uint32_t>(c.pattern_length)};
    CallRecord record;
    CallStack(search, args, 4, &record);
    EXPECT_EQ(static_cast<int32_t>(record.eax), c.expected)
        << name << ": " << c.pattern << " in " << c.buffer;
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

TEST(Exports, Function01SearchesInTheStackConvention) {
  const void *function01 = Export("Function01");
  ASSERT_NE(function01, nullptr);
  ExpectSearchCases(function01, "Function01");
}

// Any candidate may come to serve slot 1, and the MMX one must empty the MMX
// state: each one in the export's convention, called directly.
TEST(Exports, EverySearchCandidateKeepsTheStackConvention) {
  for (const Candidate *c : RunnableCandidates(kSlotSearch)) {
    ExpectSearchCases(reinterpret_cast<const void *>(c->routine), c->name);
  }
}

// Register convention, two arguments in EAX and EDX; ECX carries garbage.
TEST(Exports, Function09FindsInTheRegisterConvention) {
  const void *function09 = Export("Function09");
  ASSERT_NE(function09, nullptr);
  const std::vector<uint8_t> xababa = LengthPrefixed("xababa"), aba = LengthPrefixed("aba"),
                             abz = LengthPrefixed("abz"), xyz = LengthPrefixed("xyz");
  struct {
    const uint8_t *pattern, *string;
    uint32_t expected;
  } const cases[] = {{aba.data() + 4, xababa.data() + 4, 2},
                     {xyz.data() + 4, abz.data() + 4, 0},
                     {nullptr, xababa.data() + 4, 0},
                     {aba.data() + 4, nullptr, 0}};
  for (const auto &c : cases) {
    CallRecord record;
    CallRegister(function09, Arg(c.pattern), Arg(c.string), 0xDEADBEEF, &record);
    EXPECT_EQ(record.eax, c.expected);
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
