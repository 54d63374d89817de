// The exponentiation against GMP's mpz_powm: random and structured inputs of
// every size up to 8192 bits, through both limb widths of the fast path.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/bignum/powmod_cases.h"

namespace quorlin_test {
namespace {

// Every candidate this processor runs, and the DLL's 32-bit arithmetic.
const std::vector<Subject> kFastRoutines = CandidateSubjects({kLimbs32});

void Import(mpz_t z, const uint32_t *words, size_t count) {
  mpz_import(z, count, -1, sizeof(uint32_t), 0, 0, words);
}

// base^E mod modulus as the contract gives it: 1 for E = 0 whatever the
// modulus, and a zero modulus taken as 2^8192.
Number Expected(const PowModInputs &in) {
  mpz_t m, b, e, r;
  mpz_inits(m, b, e, r, nullptr);
  Import(m, in.modulus.data(), in.modulus.size());
  Import(b, in.base.data(), in.base.size());
  Import(e, in.exponent.data(), in.exponent.size());
  mpz_fdiv_r_2exp(e, e, in.bit_count);
  if (mpz_sgn(m) == 0) mpz_setbit(m, 32 * kBigNumberWords);
  if (mpz_sgn(e) == 0) {
    mpz_set_ui(r, 1);
  } else {
    mpz_powm(r, b, e, m);
  }
  Number x(kBigNumberWords, 0);
  mpz_export(x.data(), nullptr, -1, sizeof(uint32_t), 0, 0, r);
  mpz_clears(m, b, e, r, nullptr);
  return x;
}

class PowModAgainstGmp : public testing::TestWithParam<Subject> {
 protected:
  void ExpectAgrees(const PowModInputs &in, const std::string &what) {
    ASSERT_EQ(Hex(Compute(GetParam().function, in)), Hex(Expected(in))) << what;
  }
};

std::string Describe(uint32_t m_bits, Parity parity, uint32_t b_bits, uint32_t e_bits,
                     uint32_t count) {
  return "modulus " + std::to_string(m_bits) + (parity == Parity::kOdd ? " odd" : " even") +
         " bits, base " + std::to_string(b_bits) + ", exponent " + std::to_string(e_bits) + " of " +
         std::to_string(count);
}

// Sizes on both sides of every 32- and 64-bit limb boundary and of the
// window widths, short exponents.
TEST_P(PowModAgainstGmp, EverySizeAcrossLimbBoundaries) {
  uint32_t seed = 100;
  for (uint32_t m_bits : {1u,    2u,    3u,    31u,   32u,   33u,   63u,   64u,   65u,   95u,
                          96u,   127u,  128u,  129u,  255u,  257u,  511u,  1023u, 1024u, 1025u,
                          2047u, 2048u, 3000u, 4095u, 4096u, 4097u, 6000u, 8191u, 8192u}) {
    for (Parity parity : {Parity::kOdd, Parity::kEven}) {
      for (uint32_t b_bits :
           {m_bits > 1 ? m_bits - 1 : 1, m_bits + 40 > 8192 ? 8192 : m_bits + 40}) {
        const uint32_t e_bits = 1 + seed % 70, count = e_bits + seed % 40;
        const PowModCase c{seed++, m_bits, parity, b_bits, e_bits, count, ""};
        ExpectAgrees(MakeInputs(c), Describe(m_bits, parity, b_bits, e_bits, count));
      }
    }
  }
}

// Random sizes of modulus, base and exponent, the exponent's size spread
// evenly over its logarithm so that long exponents (wide windows) come up.
TEST_P(PowModAgainstGmp, RandomSizes) {
  std::mt19937 random(20240);
  for (int trial = 0; trial < 50; ++trial) {
    const uint32_t m_bits = 1 + random() % 8192;
    const Parity parity = random() % 2 ? Parity::kOdd : Parity::kEven;
    const uint32_t b_bits = random() % 8193;
    const uint32_t e_bits = 1 + static_cast<uint32_t>(std::exp2((random() % 1300) / 100.0)) % 8192;
    const uint32_t count = e_bits + random() % 100;
    const PowModCase c{static_cast<uint32_t>(random()), m_bits, parity, b_bits, e_bits, count, ""};
    ExpectAgrees(MakeInputs(c), Describe(m_bits, parity, b_bits, e_bits, count));
  }
}

// Moduli on both sides of each size where the 52-bit digits' operands take
// one more register of eight (at 52 (8 k - 1) - 2 bits, where the digits'
// Montgomery factor 2^(52 L) stops exceeding four times the modulus with one
// digit to spare), odd and even, with exponents long enough for a window.
TEST_P(PowModAgainstGmp, SizesAcrossDigitRegisters) {
  uint32_t seed = 600;
  for (uint32_t registers = 1; 52 * (8 * registers - 1) - 2 < 8192; ++registers) {
    const uint32_t last = 52 * (8 * registers - 1) - 2;
    for (uint32_t m_bits : {last, last + 1}) {
      for (Parity parity : {Parity::kOdd, Parity::kEven}) {
        const PowModCase c{seed++, m_bits, parity, m_bits + 7, 90, 96, ""};
        ExpectAgrees(MakeInputs(c), Describe(m_bits, parity, m_bits + 7, 90, 96));
      }
    }
  }
}

// Full-size moduli with the top bit set, bases below and above them, and
// exponents of the modulus's size.
TEST_P(PowModAgainstGmp, FullSizeModuli) {
  uint32_t seed = 700;
  for (Parity parity : {Parity::kOdd, Parity::kEven}) {
    for (uint32_t e_bits : {17u, 1024u, 8192u}) {
      const PowModCase c{seed++, 8192, parity, 8192, e_bits, e_bits + 5, ""};
      ExpectAgrees(MakeInputs(c), Describe(8192, parity, 8192, e_bits, e_bits + 5));
    }
  }
}

// Even moduli o 2^s: the power of two on both sides of limb boundaries and
// up to nearly the whole number, odd parts from 1 (a power of two) to
// thousands of bits, even and odd bases above and below the modulus, and
// exponents both shorter and longer than s (an even base's power then
// vanishes modulo 2^s).
TEST_P(PowModAgainstGmp, EvenModuliAtEveryPowerOfTwo) {
  struct {
    uint32_t s, odd_bits;
  } const shapes[] = {
      {1, 1000},   {1, 8191},    {31, 64},  {32, 33},    {63, 900},  {64, 64},
      {65, 1},     {65, 2000},   {127, 65}, {128, 128},  {129, 300}, {500, 1},
      {700, 4000}, {4096, 4096}, {5000, 3}, {8000, 191}, {8191, 1},
  };
  uint32_t seed = 1500;
  for (const auto &shape : shapes) {
    for (uint32_t e_bits : {3u, std::min(shape.s + 20, 8192u)}) {
      for (bool even_base : {false, true}) {
        const Number odd = RandomNumber(shape.odd_bits, seed++);
        // odd 2^s, cut to 8192 bits: the shapes stay below that.
        Number m(kBigNumberWords, 0);
        for (uint32_t k = 0; k < shape.odd_bits; ++k) {
          if ((odd[k / 32] >> (k % 32)) & 1) {
            const uint32_t bit = k + shape.s;
            m[bit / 32] |= uint32_t{1} << (bit % 32);
          }
        }
        Number b = RandomNumber(even_base ? 8192 : shape.s + shape.odd_bits - 1, seed++);
        if (even_base) b[0] &= ~uint32_t{7};  // a multiple of 8
        const PowModInputs in{m, b, RandomExponent(e_bits, e_bits + 2, seed++), e_bits + 2};
        ExpectAgrees(in, "s " + std::to_string(shape.s) + ", odd part " +
                             std::to_string(shape.odd_bits) + " bits, exponent " +
                             std::to_string(e_bits) + (even_base ? ", even base" : ""));
      }
    }
  }
}

// Exponents with few set bits (65537, powers of two, a handful of bits
// spread over thousands), where one multiplication per set bit replaces the
// window's table, and counts on both sides of where that choice turns.
TEST_P(PowModAgainstGmp, SparseExponents) {
  struct {
    uint32_t top, set_bits;  // highest set bit, set bits in all
  } const shapes[] = {
      {0, 1},    {16, 2},     {31, 1},     {32, 2},     {64, 3},   {100, 30}, {100, 40},
      {1023, 2}, {1023, 170}, {1023, 200}, {1023, 220}, {4000, 8}, {8191, 2},
  };
  uint32_t seed = 2500;
  for (const auto &shape : shapes) {
    for (uint32_t m_bits : {1024u, 8192u}) {
      std::mt19937 random(seed++);
      std::vector<uint32_t> e(shape.top / 32 + 1, 0);
      e[shape.top / 32] |= uint32_t{1} << (shape.top % 32);
      for (uint32_t set = 1; set < shape.set_bits;) {
        const uint32_t bit = random() % shape.top;
        if ((e[bit / 32] >> (bit % 32)) & 1) continue;
        e[bit / 32] |= uint32_t{1} << (bit % 32);
        ++set;
      }
      const PowModInputs in{RandomNumber(m_bits, seed, Parity::kOdd),
                            RandomNumber(m_bits - 1, seed + 1), e, shape.top + 1};
      ExpectAgrees(in, "modulus " + std::to_string(m_bits) + " bits, exponent to bit " +
                           std::to_string(shape.top) + " with " + std::to_string(shape.set_bits) +
                           " set");
    }
  }
}

// Numbers made of long runs of all-ones and all-zero limbs: quotient limbs
// of B - 1, estimates that overshoot, carries across the whole number.
TEST_P(PowModAgainstGmp, StructuredModuliAndBases) {
  auto power = [](uint32_t k) {
    Number x(kBigNumberWords, 0);
    if (k < 32 * kBigNumberWords) x[k / 32] = uint32_t{1} << (k % 32);
    return x;
  };
  auto add = [](Number x, int64_t delta) {  // x + delta modulo 2^8192
    mpz_t z;
    mpz_init(z);
    Import(z, x.data(), x.size());
    if (delta >= 0) {
      mpz_add_ui(z, z, static_cast<unsigned long>(delta));
    } else {
      mpz_sub_ui(z, z, static_cast<unsigned long>(-delta));
    }
    mpz_fdiv_r_2exp(z, z, 32 * kBigNumberWords);
    Number r(kBigNumberWords, 0);
    mpz_export(r.data(), nullptr, -1, sizeof(uint32_t), 0, 0, z);
    mpz_clear(z);
    return r;
  };
  auto sum = [](Number x, const Number &y) {
    uint64_t carry = 0;
    for (size_t k = 0; k < x.size(); ++k) {
      carry += uint64_t{x[k]} + y[k];
      x[k] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    return x;
  };
  std::vector<Number> moduli;
  for (uint32_t k : {32u, 64u, 65u, 128u, 1024u, 2048u, 4096u, 8191u}) {
    moduli.push_back(add(power(k), -1));                         // 2^k - 1
    moduli.push_back(add(power(k), 1));                          // 2^k + 1
    moduli.push_back(power(k));                                  // 2^k
    moduli.push_back(add(power(k - 1), 1));                      // 2^(k-1) + 1
    moduli.push_back(sum(power(k - 1), add(power(k / 2), -1)));  // 2^(k-1) + 2^(k/2) - 1
  }
  const Number ones = add(power(32 * kBigNumberWords), -1);  // 2^8192 - 1
  moduli.push_back(ones);
  uint32_t seed = 900;
  for (const Number &m : moduli) {
    for (const Number &b : {ones, add(m, -1), sum(m, power(31)), RandomNumber(8192, seed)}) {
      const std::vector<uint32_t> e = RandomExponent(40, 45, seed++);
      const PowModInputs in{m, b, e, 45};
      ExpectAgrees(in, "modulus " + Hex(m).substr(0, 20) + "... base " + Hex(b).substr(0, 20));
    }
  }
}

// The answers stored for the tests without GMP are GMP's.
TEST(PowModFixedCases, AnswersAreGmps) {
  for (const PowModCase &c : kFixedCases) {
    EXPECT_EQ(Hex(Expected(MakeInputs(c))), c.answer) << "seed " << c.seed;
  }
}

// The reference on a few random inputs of each kind: it costs milliseconds
// per multiplication whatever the sizes, so the exponents stay short.
TEST(PowModReferenceAgainstGmp, ShortExponents) {
  uint32_t seed = 1300;
  for (uint32_t m_bits : {1u, 33u, 1000u, 8192u}) {
    for (Parity parity : {Parity::kOdd, Parity::kEven}) {
      const PowModCase c{seed++, m_bits, parity, 8192, 6, 8, ""};
      const PowModInputs in = MakeInputs(c);
      EXPECT_EQ(Hex(Compute(PowModReference, in)), Hex(Expected(in)))
          << Describe(m_bits, parity, 8192, 6, 8);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fast, PowModAgainstGmp, testing::ValuesIn(kFastRoutines), SubjectName);

}  // namespace
}  // namespace quorlin_test
