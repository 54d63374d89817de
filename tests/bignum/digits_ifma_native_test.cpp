// The IFMA candidate's digit product against GMP: every digit count up to
// a full-size modulus (so every register count, and both sides of each
// register's last digit), random operands and the largest ones, 2m - 1, with
// moduli of all ones and random ones, and products whose result is a power
// of two (carries of one rippling through digits of 2^52 - 1). r lies between guard digits;
// x and m end at an inaccessible page.
#include "arch/arch.h"

// The IFMA digits exist in the x86-64 build alone.
#if QUORLIN_ARCH_X86_64
#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bignum/digits_ifma.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

using quorlin_bignum::DigitLanes;

constexpr int kDigitBits = 52;
constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;
constexpr int kMaxDigits = 158;  // 8192 bits and two more
constexpr uint64_t kGuard = 0xA5A5A5A5A5A5A5A5u;

void FromDigits(mpz_t z, const uint64_t *d, int count) {
  mpz_set_ui(z, 0);
  for (int i = count - 1; i >= 0; --i) {
    mpz_mul_2exp(z, z, kDigitBits);
    mpz_add_ui(z, z, d[i]);
  }
}

void ToDigits(uint64_t *d, const mpz_t z, int count) {
  mpz_t t;
  mpz_init_set(t, z);
  for (int i = 0; i < count; ++i) {
    d[i] = mpz_get_ui(t) & kDigitMask;
    mpz_fdiv_q_2exp(t, t, kDigitBits);
  }
  mpz_clear(t);
}

uint64_t NegatedInverse(uint64_t m0) {
  uint64_t inverse = m0;
  for (int k = 0; k < 6; ++k) inverse *= 2 - m0 * inverse;
  return (0 - inverse) & kDigitMask;
}

// kRound: y = 1 and x = 2^(52 (L - 1)) 2^(52 L) mod m, so that the result,
// 2^(52 (L - 1)) mod m, is digits of zero below one set bit: reached through
// digits of 2^52 - 1 that a carry of one turns over.
enum class Operands { kRandom, kLargest, kRound };

TEST(IfmaDigits, ProductMatchesGmpAtEveryDigitCount) {
  if (!CpuCanRun(kNeedsIfma | kNeedsAdx))
    GTEST_SKIP() << "AVX-512 IFMA not in use (absent, or in QUORLIN_DISABLE)";
  const int most = DigitLanes(kMaxDigits);
  // One digit before each operand, which must read as zero.
  FencedPages x_pages(8 * (most + 1)), m_pages(8 * (most + 1));
  std::vector<uint64_t> y(most), r(most + 16);
  mpz_t m, x, yz, twice, got, want, inverse;
  mpz_inits(m, x, yz, twice, got, want, inverse, nullptr);
  gmp_randstate_t random;
  gmp_randinit_default(random);
  gmp_randseed_ui(random, 52);
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    const int lanes = DigitLanes(digits), bits = kDigitBits * digits - 2;
    uint64_t *xd = reinterpret_cast<uint64_t *>(x_pages.EndingAtFence(8 * (lanes + 1))) + 1;
    uint64_t *md = reinterpret_cast<uint64_t *>(m_pages.EndingAtFence(8 * (lanes + 1))) + 1;
    xd[-1] = md[-1] = 0;
    mpz_set_ui(inverse, 0);
    mpz_setbit(inverse, kDigitBits * digits);
    for (bool all_ones : {false, true}) {
      if (all_ones) {
        mpz_set_ui(m, 0);
        mpz_setbit(m, bits);
        mpz_sub_ui(m, m, 1);
      } else {
        mpz_urandomb(m, random, bits);
        mpz_setbit(m, 0);
      }
      mpz_mul_2exp(twice, m, 1);
      ASSERT_NE(mpz_invert(want, inverse, m), 0);
      for (Operands operands : {Operands::kRandom, Operands::kLargest, Operands::kRound}) {
        if (operands == Operands::kRound) {
          mpz_set_ui(x, 0);
          mpz_setbit(x, kDigitBits * (2 * digits - 1));
          mpz_mod(x, x, m);
          mpz_set_ui(yz, 1);
        } else if (operands == Operands::kLargest) {
          mpz_sub_ui(x, twice, 1);
          mpz_set(yz, x);
        } else {
          mpz_urandomm(x, random, twice);
          mpz_urandomm(yz, random, twice);
        }
        ToDigits(md, m, lanes);
        ToDigits(xd, x, lanes);
        ToDigits(y.data(), yz, lanes);
        for (uint64_t &g : r) g = kGuard;
        quorlin_bignum::MultiplyIfmaDigits(r.data() + 8, xd, y.data(), md, NegatedInverse(md[0]),
                                           digits);
        const std::string what = std::to_string(digits) + " digits" +
                                 (all_ones ? ", modulus of all ones" : "") +
                                 (operands == Operands::kLargest ? ", operands 2m - 1"
                                  : operands == Operands::kRound ? ", a round result"
                                                                 : "");
        for (int i = 0; i < 8; ++i) {
          ASSERT_EQ(r[i], kGuard) << what;
          ASSERT_EQ(r[8 + lanes + i], kGuard) << what;
        }
        for (int i = 0; i < lanes; ++i) {
          ASSERT_LE(r[8 + i], i < digits ? kDigitMask : 0) << what << ", digit " << i;
        }
        FromDigits(got, r.data() + 8, lanes);
        ASSERT_LT(mpz_cmp(got, twice), 0) << what;
        mpz_mul(yz, x, yz);
        mpz_mul(yz, yz, want);
        mpz_mod(yz, yz, m);
        mpz_mod(got, got, m);
        ASSERT_EQ(mpz_cmp(got, yz), 0) << what;
      }
    }
  }
  gmp_randclear(random);
  mpz_clears(m, x, yz, twice, got, want, inverse, nullptr);
}

}  // namespace
}  // namespace quorlin_test

#endif  // QUORLIN_ARCH_X86_64
