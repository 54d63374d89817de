// The exponentiation in both builds: edge results worked out by hand, the
// fast path against the reference, the stored GMP answers, the buffer rules
// and the one copy of the base through the move slot.
#include "bignum/powmod.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <pthread.h>
#endif

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/bignum/powmod_cases.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

Number Small(uint32_t value) {
  Number x(kBigNumberWords, 0);
  x[0] = value;
  return x;
}

// 2^k + delta modulo 2^8192, for small delta.
Number PowerOfTwo(uint32_t k, int32_t delta = 0) {
  Number x(kBigNumberWords, 0);
  if (k < 32 * kBigNumberWords) x[k / 32] = uint32_t{1} << (k % 32);
  int64_t carry = delta;
  for (uint32_t &word : x) {
    const int64_t sum = int64_t{word} + carry;
    word = static_cast<uint32_t>(sum);
    carry = (sum - int64_t{word}) / (int64_t{1} << 32);
  }
  return x;
}

struct EdgeCase {
  const char *what;
  Number modulus, base;
  std::vector<uint32_t> exponent;
  uint32_t bit_count;
  Number expected;
};

// 2^8191 = 1 modulo 2^8191 - 1, so 2^E mod it is 2^(E mod 8191), and
// 2^32 = 2^(2*13 + 6) = 64 modulo 8191 since 2^13 = 1: answers by hand.
const Number kM8191 = PowerOfTwo(8191, -1);

std::vector<EdgeCase> EdgeCases() {
  const Number random_1000 = RandomNumber(1000, 5), random_8192 = RandomNumber(8192, 6);
  const Number random_3000 = RandomNumber(3000, 7);
  std::vector<uint32_t> long_exponent(100 / 32 + 1, 0);
  long_exponent[0] = 5;
  long_exponent[1] = 1;
  return {
      {"count 1, bit 0 clear", random_1000, random_8192, {0xFFFFFFFE}, 1, Small(1)},
      {"count 1, bit 0 set, base below", Small(97), Small(26), {1}, 1, Small(26)},
      {"count 1, bit 0 set, base above", Small(97), Small(12345), {1}, 1, Small(26)},
      {"count 0", Small(97), Small(5), {7}, 0, Small(1)},
      {"no set bit counted, modulus 1", Small(1), random_8192, {0xFFFF0000}, 16, Small(1)},
      {"no set bit in two words", Small(1), random_8192, {0, 0}, 64, Small(1)},
      {"modulus 1, a set bit", Small(1), random_8192, {1}, 1, Small(0)},
      {"base 0", Small(97), Small(0), {5}, 3, Small(0)},
      {"base 0, large modulus", random_3000, Small(0), {5}, 3, Small(0)},
      {"base equal to the modulus", random_3000, random_3000, {3}, 2, Small(0)},
      {"base equal to a full-size modulus", random_8192, random_8192, {3}, 2, Small(0)},
      // Every shift of the reduction carries out of the top word here.
      {"(2^8192 - 2)^2 mod 2^8192 - 1",
       PowerOfTwo(8192, -1),
       PowerOfTwo(8192, -2),
       {2},
       2,
       Small(1)},
      // 2^8192 - 1 = 2 (2^8191 + 1) - 3, so the base is -3.
      {"base above a modulus with a nonzero top word",
       PowerOfTwo(8191, 1),
       PowerOfTwo(8192, -1),
       {2},
       2,
       Small(9)},
      // The base is -1 modulo 2^32 + 1 and modulo 2^4096 - 1; squaring it
      // unreduced would start the remainder above the modulus.
      {"base above a two-word modulus",
       PowerOfTwo(32, 1),
       PowerOfTwo(8192, -2),
       {3},
       2,
       PowerOfTwo(32)},
      {"base above a half-size modulus",
       PowerOfTwo(4096, -1),
       PowerOfTwo(8192, -2),
       {3},
       2,
       PowerOfTwo(4096, -2)},
      {"zero modulus", Small(0), Small(3), {5}, 3, Small(243)},
      {"zero modulus, (2^8191 + 1)^2", Small(0), PowerOfTwo(8191, 1), {2}, 2, Small(1)},
      {"zero modulus, (2^4096)^2", Small(0), PowerOfTwo(4096), {2}, 2, Small(0)},
      {"zero modulus, (-1)^3", Small(0), PowerOfTwo(8192, -1), {3}, 2, PowerOfTwo(8192, -1)},
      {"even modulus", Small(1000), Small(7), {4}, 3, Small(401)},
      {"power-of-two modulus", PowerOfTwo(64), Small(3), {5}, 3, Small(243)},
      {"bit 32 is bit 0 of word 1", kM8191, Small(2), {5, 1}, 33, PowerOfTwo(69)},
      {"count 32 leaves out bit 32", kM8191, Small(2), {5, 1}, 32, PowerOfTwo(5)},
      {"count far past the top bit", kM8191, Small(2), long_exponent, 100, PowerOfTwo(69)},
      // Limbs of zero throughout the reduction, on 65 limbs: 2^32 + 5 is
      // 1273 modulo 4159.
      {"powers of two modulo 2^4159 - 1",
       PowerOfTwo(4159, -1),
       Small(2),
       {5, 1},
       33,
       PowerOfTwo(1273)},
      {"bits from the count up ignored", kM8191, Small(2), {0xFFFFFF05}, 3, PowerOfTwo(5)},
  };
}

class PowModEdges : public testing::TestWithParam<Subject> {};

TEST_P(PowModEdges, GiveTheWorkedOutResults) {
  for (const EdgeCase &c : EdgeCases()) {
    EXPECT_EQ(Hex(Compute(GetParam().function, {c.modulus, c.base, c.exponent, c.bit_count})),
              Hex(c.expected))
        << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(All, PowModEdges,
                         testing::ValuesIn(CandidateSubjects({kLimbs32, kReference})), SubjectName);

class PowModFast : public testing::TestWithParam<Subject> {};

// Short exponents keep the reference, milliseconds per multiplication at any
// size, to a second or so in all.
TEST_P(PowModFast, MatchesTheReference) {
  struct {
    uint32_t m_bits;
    Parity parity;
    uint32_t b_bits;
  } const shapes[] = {
      {1, Parity::kOdd, 8192},    {2, Parity::kEven, 8192},    {31, Parity::kOdd, 64},
      {33, Parity::kEven, 8192},  {64, Parity::kOdd, 65},      {100, Parity::kEven, 99},
      {700, Parity::kOdd, 8192},  {2049, Parity::kEven, 8192}, {4096, Parity::kOdd, 4096},
      {8192, Parity::kOdd, 8192}, {8192, Parity::kEven, 8192}, {0, Parity::kOdd, 8192},
  };
  uint32_t seed = 3000;
  for (const auto &s : shapes) {
    const PowModInputs in = MakeInputs({seed++, s.m_bits, s.parity, s.b_bits, 9, 12, ""});
    EXPECT_EQ(Hex(Compute(GetParam().function, in)), Hex(Compute(CallReference, in)))
        << "modulus bits " << s.m_bits;
  }
}

// Against the scalar routine where the 64-bit-limb and Karatsuba splits lie
// (31 to 33, 47 to 49, 63 to 65 and 128 limbs of 64 bits), at 68 and 72
// limbs, whose reductions taken four rows at a time over blocks of four
// limbs run an odd and an even count of blocks, on 2^bits - 1, and on even
// moduli of every shape the split into an odd part o and a power of two 2^s
// meets: s across limb boundaries, an odd part of one limb (3), 2^s alone.
TEST_P(PowModFast, MatchesTheScalarAcrossLimbSplitsAndEvenShapes) {
  uint32_t seed = 5000;
  const auto check = [&](const Number &modulus, const char *what, Number base = {}) {
    if (base.empty()) base = RandomNumber(8192, seed++);
    const PowModInputs in = {modulus, base, RandomExponent(24, 24, seed++), 24};
    EXPECT_EQ(Hex(Compute(GetParam().function, in)), Hex(Compute(CallScalar, in)))
        << what << " " << Hex(modulus).size() * 4 << " bits";
  };
  for (uint32_t bits : {1984u, 1985u, 2048u, 2049u, 2112u, 3008u, 3072u, 3073u, 3136u, 4032u, 4096u,
                        4097u, 4160u, 4352u, 4608u, 8191u}) {
    check(RandomNumber(bits, seed++), "odd modulus of");
  }
  // 2^bits - 1 with the base m - 1: every limb of every product all ones,
  // the longest carries the reductions' top limbs see.
  for (uint32_t bits : {2048u, 4352u, 8192u}) {
    Number ones(kBigNumberWords, 0);
    for (uint32_t k = 0; k < bits; ++k) ones[k / 32] |= uint32_t{1} << (k % 32);
    Number below = ones;
    below[0] -= 1;
    check(ones, "2^bits - 1, base m - 1, modulus of", below);
  }
  const auto shifted = [](const Number &odd, uint32_t s) {  // odd 2^s
    Number m(kBigNumberWords, 0);
    for (uint32_t k = s; k < 32 * kBigNumberWords; ++k) {
      const uint32_t from = k - s;
      if (odd[from / 32] >> (from % 32) & 1) m[k / 32] |= uint32_t{1} << (k % 32);
    }
    return m;
  };
  for (uint32_t bits : {2048u, 4096u, 8192u}) {
    for (uint32_t s : {1u, 5u, 63u, 64u, 65u, 130u, 1000u}) {
      check(shifted(RandomNumber(bits - s, seed++), s), "o 2^s, modulus of");
    }
    check(shifted(RandomNumber(2, 0), bits - 2), "3 2^s, modulus of");
    check(shifted(RandomNumber(1, 0), bits - 1), "2^s, modulus of");
  }
}

TEST_P(PowModFast, GivesTheStoredGmpAnswers) {
  for (const PowModCase &c : kFixedCases) {
    const PowModInputs in = MakeInputs(c);
    EXPECT_EQ(Hex(Compute(GetParam().function, in)), c.answer)
        << "seed " << c.seed << ", modulus bits " << c.modulus_bits;
  }
}

#if !defined(_WIN32)
// The stack quorlin.h states natively: under 25 KiB for the IFMA candidate
// and on AArch64, under 18 KiB for the others. Each run is on a thread of its
// own whose stack starts filled with a pattern; the bytes overwritten are
// counted past those a thread that does nothing overwrites (its start and
// thread-local storage). Full-length exponents take the widest window.
struct StackRun {
  PowMod function;
  const PowModInputs *in;
};

size_t StackTouched(PowMod function, const PowModInputs &in) {
  constexpr size_t kSize = 1 << 20;
  constexpr uint8_t kPattern = 0xCD;
  std::vector<uint8_t> stack(kSize, kPattern);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack.data(), kSize);
  StackRun run{function, &in};
  pthread_t thread;
  const auto body = [](void *p) -> void * {
    const StackRun &r = *static_cast<const StackRun *>(p);
    if (r.function != nullptr) Compute(r.function, *r.in);
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, &attributes, body, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  size_t untouched = 0;
  while (untouched < kSize && stack[untouched] == kPattern) ++untouched;
  return kSize - untouched;
}

TEST_P(PowModFast, StackStaysUnderTheStatedFigure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' frames are larger than the routine's own";
#endif
  const char *name = GetParam().name;
  const bool wide = std::strcmp(name, "PowModIfma") == 0 || std::strcmp(name, "PowModMul64") == 0;
  const size_t stated = (wide ? 25 : 18) * 1024;
  const PowModInputs idle = MakeInputs(PowModCase{1, 8, Parity::kOdd, 8, 1, 1, ""});
  const size_t thread_itself = StackTouched(nullptr, idle);
  for (Parity parity : {Parity::kOdd, Parity::kEven}) {
    for (uint32_t m_bits : {1000u, 8192u}) {
      const PowModInputs in = MakeInputs(PowModCase{77, m_bits, parity, 8192, 8192, 8192, ""});
      const size_t used = StackTouched(GetParam().function, in) - thread_itself;
      EXPECT_LT(used, stated) << m_bits << "-bit " << (parity == Parity::kOdd ? "odd" : "even")
                              << " modulus";
    }
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(All, PowModFast, testing::ValuesIn(CandidateSubjects({kLimbs32})),
                         SubjectName);

class PowModBuffers : public testing::TestWithParam<Subject> {};

// The result written over the base, at an 8-byte boundary and 4 bytes past
// one, between guard bytes; a separate base is left as it was.
TEST_P(PowModBuffers, ResultMayBeTheBase) {
  const PowModInputs in = MakeInputs(kFixedCases[1]);
  const Number expected = Compute(GetParam().function, in);
  for (size_t offset : {0, 4}) {
    GuardedBuffer buffer(kBigNumberBytes, offset);
    std::memcpy(buffer.data(), in.base.data(), kBigNumberBytes);
    uint32_t *words = reinterpret_cast<uint32_t *>(buffer.data());
    GetParam().function(in.bit_count, in.modulus.data(), in.exponent.data(), words, words);
    EXPECT_EQ(Hex(Number(words, words + kBigNumberWords)), Hex(expected)) << "offset " << offset;
    EXPECT_TRUE(buffer.GuardsIntact());
  }
  const Number before = in.base;
  Compute(GetParam().function, in);
  EXPECT_EQ(in.base, before);
}

// The modulus, the exponent and the base are only read: any two may be one
// buffer, and give what separate copies give.
TEST_P(PowModBuffers, InputsMayShareABuffer) {
  const PowMod f = GetParam().function;
  const Number shared = RandomNumber(64, 44), other = RandomNumber(70, 45);
  const std::vector<uint32_t> shared_copy = shared, other_copy = other;
  Number result(kBigNumberWords, 0);
  f(20, shared.data(), shared.data(), other.data(), result.data());
  EXPECT_EQ(Hex(result), Hex(Compute(f, {shared, other, shared_copy, 20}))) << "modulus, exponent";
  f(20, shared.data(), other.data(), other.data(), result.data());
  EXPECT_EQ(Hex(result), Hex(Compute(f, {shared, other, other_copy, 20}))) << "exponent, base";
  f(20, shared.data(), other.data(), shared.data(), result.data());
  EXPECT_EQ(Hex(result), "0") << "base, modulus";
}

INSTANTIATE_TEST_SUITE_P(All, PowModBuffers,
                         testing::ValuesIn(CandidateSubjects({kLimbs32, kReference})), SubjectName);

// Every call moves the base once, first, through whatever slot 4 holds.
struct MoveLog {
  int calls;
  const void *source;
  uint32_t count;
  ::Routine held;
};
MoveLog move_log;

void QUORLIN_REGCALL LoggedMove(const void *source, void *destination, uint32_t count) {
  ++move_log.calls;
  move_log.source = source;
  move_log.count = count;
  reinterpret_cast<MoveRoutine>(move_log.held)(source, destination, count);
}

class PowModCopy : public testing::TestWithParam<Subject> {};

TEST_P(PowModCopy, MovesTheBaseOnceThroughTheMoveSlot) {
  const ::Routine held = DispatchTable[kSlotMove];
  PowModInputs in = MakeInputs(kFixedCases[1]);
  for (const Candidate *move : RunnableCandidates(kSlotMove)) {
    move_log = {0, nullptr, 0, move->routine};
    DispatchTable[kSlotMove] = reinterpret_cast<::Routine>(LoggedMove);
    for (uint32_t bit_count : {kFixedCases[1].bit_count, 0u}) {
      move_log.calls = 0;
      in.bit_count = bit_count;
      const Number result = Compute(GetParam().function, in);
      EXPECT_EQ(move_log.calls, 1) << move->name;
      EXPECT_EQ(move_log.source, in.base.data()) << move->name;
      EXPECT_EQ(move_log.count, uint32_t{kBigNumberBytes}) << move->name;
      EXPECT_EQ(Hex(result), bit_count == 0 ? "1" : kFixedCases[1].answer) << move->name;
    }
    DispatchTable[kSlotMove] = held;
  }
}

INSTANTIATE_TEST_SUITE_P(All, PowModCopy,
                         testing::ValuesIn(CandidateSubjects({kLimbs32, kReference})), SubjectName);

}  // namespace
}  // namespace quorlin_test
