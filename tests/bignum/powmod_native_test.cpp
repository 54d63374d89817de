// The exponentiation against GMP's mpz_powm.
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>

#include "tests/bignum/powmod_cases.h"

namespace quorlin_test {
namespace {

using PowMod = void (*)(uint32_t, const uint32_t *, const uint32_t *, const uint32_t *,
                        uint32_t *);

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

Number Compute(PowMod f, const PowModInputs &in) {
  Number result(kBigNumberWords, 0xDEADBEEF);
  f(in.bit_count, in.modulus.data(), in.exponent.data(), in.base.data(), result.data());
  return result;
}

std::string Describe(uint32_t m_bits, Parity parity, uint32_t b_bits, uint32_t e_bits,
                     uint32_t count) {
  return "modulus " + std::to_string(m_bits) + (parity == Parity::kOdd ? " odd" : " even") +
         " bits, base " + std::to_string(b_bits) + ", exponent " + std::to_string(e_bits) + " of " +
         std::to_string(count);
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

}  // namespace
}  // namespace quorlin_test
