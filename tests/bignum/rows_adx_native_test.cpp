// The MULX candidate's row r += a b against a model in 128-bit sums: every
// length across its blocks of eight and tails of four, two and one, with
// random limbs and with limbs of all ones (both carry chains full at every
// limb). a ends at an inaccessible page and r sits between guard bytes, so
// a read past a or a write outside r shows; the sanitizers do not see into
// the assembly.
#include "arch/arch.h"

// The MULX rows exist in the x86-64 build alone.
#if QUORLIN_ARCH_X86_64
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/rows_adx.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

uint64_t ModelAddMul1(uint64_t *r, const uint64_t *a, int n, uint64_t b) {
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned __int128 s = static_cast<unsigned __int128>(a[i]) * b + r[i] + carry;
    r[i] = static_cast<uint64_t>(s);
    carry = static_cast<uint64_t>(s >> 64);
  }
  return carry;
}

TEST(AdxRow, AddMul1MatchesTheModelAtEveryLength) {
  if (!CpuCanRun(kNeedsAdx))
    GTEST_SKIP() << "MULX and ADX not in use (absent, or in QUORLIN_DISABLE)";
  constexpr int kMaxLimbs = 140;
  std::mt19937_64 random(11);
  FencedPages fenced(8 * kMaxLimbs);
  for (bool all_ones : {false, true}) {
    for (int n = 0; n <= kMaxLimbs; ++n) {
      auto *a = reinterpret_cast<uint64_t *>(fenced.EndingAtFence(8 * n));
      std::vector<uint64_t> r(n);
      for (int i = 0; i < n; ++i) {
        a[i] = all_ones ? ~uint64_t{0} : random();
        r[i] = all_ones ? ~uint64_t{0} : random();
      }
      const uint64_t b = all_ones ? ~uint64_t{0} : random();
      GuardedBuffer row(8 * n);
      if (n > 0) std::memcpy(row.data(), r.data(), 8 * n);
      auto *out = reinterpret_cast<uint64_t *>(row.data());
      const uint64_t carry = quorlin_bignum::AddMul1(out, a, n, b);
      const uint64_t expected_carry = ModelAddMul1(r.data(), a, n, b);
      EXPECT_EQ(carry, expected_carry) << "n " << n << " ones " << all_ones;
      EXPECT_TRUE(n == 0 || std::memcmp(out, r.data(), 8 * n) == 0)
          << "n " << n << " ones " << all_ones;
      EXPECT_TRUE(row.GuardsIntact()) << "n " << n;
    }
  }
}

// t[0..2n) = the products x[i] x[j], i < j, once each: the square's
// triangle, whose doubled sum with the squares of the limbs is x^2.
std::vector<uint64_t> ModelTriangle(const std::vector<uint64_t> &x) {
  const int n = static_cast<int>(x.size());
  std::vector<uint64_t> t(2 * n, 0);
  for (int i = 0; i + 1 < n; ++i) {
    t[n + i] = ModelAddMul1(&t[2 * i + 1], &x[i + 1], n - 1 - i, x[i]);
  }
  return t;
}

std::vector<uint64_t> ModelSquare(const std::vector<uint64_t> &x) {
  const int n = static_cast<int>(x.size());
  std::vector<uint64_t> t(2 * n, 0);
  for (int i = 0; i < n; ++i) t[n + i] = ModelAddMul1(&t[i], x.data(), n, x[i]);
  return t;
}

// The triangle doubled with the squares added is the square, for random
// limbs and for all ones (the largest triangle and squares); x ends at an
// inaccessible page and t sits between guard bytes.
TEST(AdxRow, AddSquaresDoubledCompletesTheSquare) {
  if (!CpuCanRun(kNeedsAdx))
    GTEST_SKIP() << "MULX and ADX not in use (absent, or in QUORLIN_DISABLE)";
  constexpr int kMaxLimbs = 70;
  std::mt19937_64 random(12);
  FencedPages fenced(8 * kMaxLimbs);
  for (bool all_ones : {false, true}) {
    for (int n = 1; n <= kMaxLimbs; ++n) {
      std::vector<uint64_t> x(n);
      for (uint64_t &limb : x) limb = all_ones ? ~uint64_t{0} : random();
      auto *fenced_x = reinterpret_cast<uint64_t *>(fenced.EndingAtFence(8 * n));
      std::memcpy(fenced_x, x.data(), 8 * n);
      const std::vector<uint64_t> triangle = ModelTriangle(x);
      GuardedBuffer square(16 * n);
      std::memcpy(square.data(), triangle.data(), 16 * n);
      auto *t = reinterpret_cast<uint64_t *>(square.data());
      quorlin_bignum::AddSquaresDoubled(t, fenced_x, n);
      EXPECT_TRUE(std::memcmp(t, ModelSquare(x).data(), 16 * n) == 0)
          << "n " << n << " ones " << all_ones;
      EXPECT_TRUE(square.GuardsIntact()) << "n " << n;
    }
  }
}

// t[0..n) + x y, row by row, against the model's rows; x ends at an
// inaccessible page and t sits between guard bytes, its upper half filled
// with garbage that must not be read.
TEST(AdxRow, AddProductEightsMatchesTheRowsOfTheModel) {
  if (!CpuCanRun(kNeedsAdx))
    GTEST_SKIP() << "MULX and ADX not in use (absent, or in QUORLIN_DISABLE)";
  std::mt19937_64 random(14);
  FencedPages fenced(8 * 128);
  for (int n : {8, 16, 24, 64, 128}) {
    for (bool all_ones : {false, true}) {
      auto *x = reinterpret_cast<uint64_t *>(fenced.EndingAtFence(8 * n));
      std::vector<uint64_t> y(n), t(2 * n);
      for (int i = 0; i < n; ++i) {
        x[i] = all_ones ? ~uint64_t{0} : random();
        y[i] = all_ones ? ~uint64_t{0} : random();
      }
      for (uint64_t &limb : t) limb = all_ones ? ~uint64_t{0} : random();
      std::vector<uint64_t> expected = t;
      for (int i = 0; i < n; ++i) expected[n + i] = ModelAddMul1(&expected[i], x, n, y[i]);
      GuardedBuffer buffer(16 * n);
      std::memcpy(buffer.data(), t.data(), 16 * n);
      auto *product = reinterpret_cast<uint64_t *>(buffer.data());
      quorlin_bignum::AddProductEights(product, x, y.data(), n);
      EXPECT_TRUE(std::memcmp(product, expected.data(), 16 * n) == 0)
          << "n " << n << " ones " << all_ones;
      EXPECT_TRUE(buffer.GuardsIntact()) << "n " << n;
    }
  }
}

// -1/m0 mod 2^64 for m0 odd, by Newton's steps from m0 itself.
uint64_t NegatedInverse(uint64_t m0) {
  uint64_t inverse = m0;
  for (int step = 0; step < 5; ++step) inverse *= 2 - m0 * inverse;
  return 0 - inverse;
}

// The reduction's rows against the model's, one row at a time, with the
// carry and the spill into the upper half: random numbers, all ones (every
// row's carry and the spill at their largest), and t of all ones under a
// modulus of one set bit above a one, whose rows carry far. The modulus ends
// at an inaccessible page and t sits between guard bytes.
TEST(AdxRow, ReduceEightsMatchesTheRowsOfTheModel) {
  if (!CpuCanRun(kNeedsAdx))
    GTEST_SKIP() << "MULX and ADX not in use (absent, or in QUORLIN_DISABLE)";
  enum Shape { kRandom, kAllOnes, kSparseModulus };
  std::mt19937_64 random(13);
  FencedPages fenced(8 * 128);
  for (int n : {8, 16, 24, 64, 128}) {
    for (Shape shape : {kRandom, kAllOnes, kSparseModulus}) {
      auto *m = reinterpret_cast<uint64_t *>(fenced.EndingAtFence(8 * n));
      std::vector<uint64_t> t(2 * n);
      for (int i = 0; i < n; ++i) m[i] = shape == kRandom ? random() : ~uint64_t{0};
      if (shape == kSparseModulus) {
        for (int i = 0; i < n; ++i) m[i] = 0;
        m[0] = 1;
        m[n - 1] = uint64_t{1} << 63;
      }
      m[0] |= 1;
      for (uint64_t &limb : t) limb = shape == kRandom ? random() : ~uint64_t{0};
      const uint64_t m_inv = NegatedInverse(m[0]);
      std::vector<uint64_t> expected = t;
      uint64_t expected_spill = 0;
      for (int i = 0; i < n; ++i) {
        const uint64_t carry = ModelAddMul1(&expected[i], m, n, expected[i] * m_inv);
        const unsigned __int128 s =
            static_cast<unsigned __int128>(expected[n + i]) + carry + expected_spill;
        expected[n + i] = static_cast<uint64_t>(s);
        expected_spill = static_cast<uint64_t>(s >> 64);
      }
      GuardedBuffer buffer(16 * n);
      std::memcpy(buffer.data(), t.data(), 16 * n);
      auto *reduced = reinterpret_cast<uint64_t *>(buffer.data());
      const uint64_t spill = quorlin_bignum::ReduceEights(reduced, m, n, m_inv);
      EXPECT_EQ(spill, expected_spill) << "n " << n << " shape " << shape;
      EXPECT_TRUE(std::memcmp(reduced, expected.data(), 16 * n) == 0)
          << "n " << n << " shape " << shape;
      EXPECT_TRUE(buffer.GuardsIntact()) << "n " << n;
    }
  }
}

}  // namespace
}  // namespace quorlin_test

#endif  // QUORLIN_ARCH_X86_64
