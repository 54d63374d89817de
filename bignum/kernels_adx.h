// The MULX candidate's Montgomery kernels: products and squares in 64-bit
// limbs formed row by row, each row one pass of r += a b with two carry
// chains in flight, CF for the high halves of the products and OF for the
// running sum; Karatsuba's step above the rows. Shared by the candidates
// built on MULX, ADCX and ADOX; internal to each file that includes it.
#ifndef QUORLIN_BIGNUM_KERNELS_ADX_H
#define QUORLIN_BIGNUM_KERNELS_ADX_H

#include "bignum/powmod_driver.h"
#include "bignum/rows_adx.h"

namespace quorlin_bignum {
namespace {

// The rows below the Karatsuba split.
struct Rows {
  using Limb = uint64_t;
  static constexpr int kSplitLimbs = kAdxSplitLimbs;

  // t[0..2n) = x y; t is neither.
  static void Multiply(Limb *t, const Limb *x, const Limb *y, int n) {
    Clear(t, n);
    if (n % 8 == 0) {
      AddProductEights(t, x, y, n);
      return;
    }
    for (int i = 0; i < n; ++i) t[n + i] = AddMul1(t + i, x, n, y[i]);
  }

  // t[0..2n) = x^2: the products of different limbs once, row by row (row i
  // ends where row i + 1 puts its carry), then doubled, with the squares of
  // the limbs added.
  static void Square(Limb *t, const Limb *x, int n) {
    Clear(t, n + 1);
    t[2 * n - 1] = 0;
    for (int i = 0; i + 1 < n; ++i) t[n + i] = AddMul1(t + 2 * i + 1, x + i + 1, n - 1 - i, x[i]);
    AddSquaresDoubled(t, x, n);
  }
};

struct AdxKernels {
  using Limb = uint64_t;
  using Context = Arithmetic<Limb>;
  static constexpr bool kSplitEvenModulus = true;
  static constexpr bool kOwnPowers = false;

  // out = z / B^n mod m for z < m B^n of z_limbs limbs: row i adds the
  // multiple q m B^i that clears limb i, and its carry goes into limb i + n
  // with the one bit left over from the rows before. out may be z.
  static void Reduce(Arithmetic<Limb> &a, Limb *out, const Limb *z, int z_limbs) {
    const int n = a.n;
    Limb *t = a.t;
    if (z != t) Copy(t, z, z_limbs);
    Clear(t + z_limbs, 2 * n - z_limbs);
    if (n % 8 == 0) {
      LeaveBelowModulus(a, out, t + n, ReduceEights(t, a.m, n, a.m_inv));
      return;
    }
    Limb spill = 0;
    for (int i = 0; i < n; ++i) {
      const Limb carry = AddMul1(t + i, a.m, n, t[i] * a.m_inv);
      const Wide<Limb> s = Wide<Limb>{t[n + i]} + carry + spill;
      t[n + i] = static_cast<Limb>(s);
      spill = static_cast<Limb>(s >> 64);
    }
    LeaveBelowModulus(a, out, t + n, spill);
  }

  static void Multiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
    if (x == y) {
      quorlin_bignum::Square<Limb, Rows>(a.t, x, a.n, a.d);
    } else {
      quorlin_bignum::Multiply<Limb, Rows>(a.t, x, y, a.n, a.d);
    }
    Reduce(a, out, a.t, 2 * a.n);
  }
};

}  // namespace
}  // namespace quorlin_bignum

#endif
