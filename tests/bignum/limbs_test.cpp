// The exponentiation's inner loops, assembly in both builds, against a model
// that works in 32-bit pieces with 64-bit sums: every count across the
// four-product steps, with random limbs and with limbs of all ones (the
// largest carries).
#include "bignum/limbs.h"

#include <gtest/gtest.h>

#include <random>

namespace quorlin_test {
namespace {

// A number as 32-bit pieces, least significant first.
using Pieces = std::vector<uint32_t>;

template <typename Limb>
constexpr size_t kPiecesPerLimb = sizeof(Limb) / 4;

template <typename Limb>
Pieces ToPieces(const Limb *x, size_t n, size_t size) {
  Pieces p(size, 0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < kPiecesPerLimb<Limb>; ++k) {
      p[i * kPiecesPerLimb<Limb> + k] = static_cast<uint32_t>(uint64_t{x[i]} >> (32 * k));
    }
  }
  return p;
}

// p += a b, the product placed `at` pieces up.
void AddProduct(Pieces &p, const Pieces &a, const Pieces &b, size_t at = 0) {
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size() || carry != 0; ++j) {
      const uint64_t product = j < b.size() ? uint64_t{a[i]} * b[j] : 0;
      const uint64_t low = (product & 0xFFFFFFFF) + p[at + i + j] + (carry & 0xFFFFFFFF);
      p[at + i + j] = static_cast<uint32_t>(low);
      carry = (product >> 32) + (carry >> 32) + (low >> 32);
    }
  }
}

template <typename Limb>
std::vector<Limb> RandomLimbs(size_t n, std::mt19937_64 &random, bool all_ones) {
  std::vector<Limb> x(n);
  for (Limb &limb : x) limb = all_ones ? static_cast<Limb>(~Limb{0}) : static_cast<Limb>(random());
  return x;
}

template <typename Limb>
class LimbKernels : public testing::Test {};

using LimbTypes = testing::Types<uint32_t
#if defined(__SIZEOF_INT128__)
                                 ,
                                 uint64_t
#endif
                                 >;
TYPED_TEST_SUITE(LimbKernels, LimbTypes);

// acc += x[0] y[count-1] + ... + x[count-1] y[0], y read downward.
TYPED_TEST(LimbKernels, DotAddsOneColumn) {
  using Limb = TypeParam;
  std::mt19937_64 random(5);
  for (bool all_ones : {false, true}) {
    for (int count = 0; count <= 41; ++count) {
      const std::vector<Limb> x = RandomLimbs<Limb>(count, random, all_ones);
      const std::vector<Limb> y = RandomLimbs<Limb>(count, random, all_ones);
      // A column of earlier products: the top limb small enough that 41 more
      // products of all ones still fit.
      Limb acc[3] = {static_cast<Limb>(random()), static_cast<Limb>(random()),
                     static_cast<Limb>(random() & 0xFFFF)};
      const size_t size = 3 * kPiecesPerLimb<Limb> + 2;
      Pieces expected = ToPieces(acc, 3, size);
      for (int k = 0; k < count; ++k) {
        AddProduct(expected, ToPieces(&x[k], 1, kPiecesPerLimb<Limb>),
                   ToPieces(&y[count - 1 - k], 1, kPiecesPerLimb<Limb>));
      }
      quorlin_bignum::Dot(acc, x.data(), count == 0 ? y.data() : &y[count - 1], count);
      EXPECT_EQ(ToPieces(acc, 3, size), expected) << "count " << count << " ones " << all_ones;
    }
  }
}

// r - a b = r' - borrow B^n, that is r + borrow B^n = r' + a b.
TYPED_TEST(LimbKernels, SubMul1LeavesTheDifferenceAndItsBorrow) {
  using Limb = TypeParam;
  std::mt19937_64 random(6);
  for (bool all_ones : {false, true}) {
    for (int n = 0; n <= 41; ++n) {
      const std::vector<Limb> a = RandomLimbs<Limb>(n, random, all_ones);
      const std::vector<Limb> before = RandomLimbs<Limb>(n, random, false);
      const Limb b = all_ones ? static_cast<Limb>(~Limb{0}) : static_cast<Limb>(random());
      std::vector<Limb> r = before;
      const Limb borrow = quorlin_bignum::SubMul1(r.data(), a.data(), n, b);
      const size_t size = (n + 2) * kPiecesPerLimb<Limb> + 2;
      Pieces left = ToPieces(before.data(), n, size);
      AddProduct(left, ToPieces(&borrow, 1, kPiecesPerLimb<Limb>), Pieces{1},
                 n * kPiecesPerLimb<Limb>);
      Pieces right = ToPieces(r.data(), n, size);
      AddProduct(right, ToPieces(a.data(), n, n * kPiecesPerLimb<Limb>),
                 ToPieces(&b, 1, kPiecesPerLimb<Limb>));
      EXPECT_EQ(left, right) << "n " << n << " ones " << all_ones;
    }
  }
}

// x^2 and x y against the model's product, on sizes either side of the split
// and odd ones (halves of different lengths), with the halves in either
// order, equal, and all ones; y's shape runs one step behind x's, so the two
// differences of the halves take both signs together and apart.
TYPED_TEST(LimbKernels, SplitProductsMatchTheModel) {
  using Limb = TypeParam;
  constexpr int kSplit = quorlin_bignum::kSplitLimbs;
  const int sizes[] = {1, 2, 3, 17, kSplit - 1, kSplit, kSplit + 1, 64, 97, 128, 255, 256};
  enum Shape { kRandom, kAllOnes, kLowHalfZero, kHighHalfZero, kHalvesEqual, kShapes };
  std::mt19937_64 random(7);
  auto make = [&random](int n, int shape) {
    std::vector<Limb> x = RandomLimbs<Limb>(n, random, shape == kAllOnes);
    const int h = (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
      if ((shape == kLowHalfZero && i < h) || (shape == kHighHalfZero && i >= h)) x[i] = 0;
      if (shape == kHalvesEqual && i >= h) x[i] = x[i - h];
    }
    return x;
  };
  for (int n : sizes) {
    for (int shape = 0; shape < kShapes; ++shape) {
      const std::vector<Limb> x = make(n, shape), y = make(n, (shape + 1) % kShapes);
      const size_t size = 2 * n * kPiecesPerLimb<Limb>;
      const Pieces px = ToPieces(x.data(), n, n * kPiecesPerLimb<Limb>);
      const Pieces py = ToPieces(y.data(), n, n * kPiecesPerLimb<Limb>);
      Pieces square(size, 0), product(size, 0);
      AddProduct(square, px, px);
      AddProduct(product, px, py);
      // Scratch of exactly the stated size, so that a sanitizer sees any
      // limb written past it.
      std::vector<Limb> t(2 * n), scratch(quorlin_bignum::SplitScratchLimbs(n));
      quorlin_bignum::Square(t.data(), x.data(), n, scratch.data());
      EXPECT_EQ(ToPieces(t.data(), 2 * n, size), square) << "n " << n << " shape " << shape;
      scratch.resize(quorlin_bignum::MultiplyScratchLimbs(n));
      scratch.shrink_to_fit();
      quorlin_bignum::Multiply(t.data(), x.data(), y.data(), n, scratch.data());
      EXPECT_EQ(ToPieces(t.data(), 2 * n, size), product) << "n " << n << " shape " << shape;
    }
  }
}

}  // namespace
}  // namespace quorlin_test
