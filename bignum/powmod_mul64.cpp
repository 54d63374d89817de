// The exponentiation on AArch64 in 64-bit limbs: the driver is the scalar
// candidate's, the kernels are rows in plain C++ whose 128-bit products the
// compiler turns into MUL and UMULH, and whose carries it keeps in ADDS and
// ADC. Montgomery products and squares are formed row by row, split by
// Karatsuba's step from kMul64SplitLimbs limbs on, and reduced row by row;
// an even modulus is split into its odd part and its power of two by the
// driver, as on x86-64.
#if defined(__aarch64__)
#define QUORLIN_BIGNUM_ISA mul64
#include "bignum/powmod_driver.h"

namespace quorlin_bignum {
namespace {

using Limb64 = uint64_t;
using Wide64 = unsigned __int128;

// Products and squares split from this many limbs on (2048 bits). Counted
// under emulation (instructions per exponentiation, 64-bit exponent), 32
// against 48: 0.7% fewer at 4096 bits and 0.5% fewer at 8192, where products
// split a second time, but 1.7% more at 2048, where a square of 32 limbs
// split does not pay; 16 and 24 are no better anywhere.
constexpr int kMul64SplitLimbs = 32;

// One limb of a row: r = r + a b + carry, which fits in two limbs.
inline Limb64 AddMulStep(Limb64 *r, Limb64 a, Limb64 b, Limb64 carry) {
  const Wide64 s = Wide64{a} * b + *r + carry;
  *r = static_cast<Limb64>(s);
  return static_cast<Limb64>(s >> 64);
}

// r[0..n) += a[0..n) b; returns the carry limb. Four limbs a turn.
inline Limb64 AddMulRow64(Limb64 *r, const Limb64 *a, int n, Limb64 b) {
  Limb64 carry = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    carry = AddMulStep(r + i, a[i], b, carry);
    carry = AddMulStep(r + i + 1, a[i + 1], b, carry);
    carry = AddMulStep(r + i + 2, a[i + 2], b, carry);
    carry = AddMulStep(r + i + 3, a[i + 3], b, carry);
  }
  for (; i < n; ++i) carry = AddMulStep(r + i, a[i], b, carry);
  return carry;
}

// The rows below the Karatsuba split.
struct Rows64 {
  static constexpr int kSplitLimbs = kMul64SplitLimbs;

  // t[0..2n) = x y; t is neither.
  static void Multiply(Limb64 *t, const Limb64 *x, const Limb64 *y, int n) {
    Clear(t, n);
    for (int i = 0; i < n; ++i) t[n + i] = AddMulRow64(t + i, x, n, y[i]);
  }

  // t[0..2n) = x^2: the products of different limbs once, row by row (row i
  // ends where row i + 1 puts its carry), then doubled, with the squares of
  // the limbs added.
  static void Square(Limb64 *t, const Limb64 *x, int n) {
    Clear(t, n + 1);
    t[2 * n - 1] = 0;
    for (int i = 0; i + 1 < n; ++i) {
      t[n + i] = AddMulRow64(t + 2 * i + 1, x + i + 1, n - 1 - i, x[i]);
    }
    // t = 2 t + the squares: limbs 2i and 2i + 1 doubled with the bit shifted
    // out below them, then x[i]^2 added with the carry from the pair before.
    Limb64 shifted = 0, carry = 0;
    for (int i = 0; i < n; ++i) {
      const Limb64 t0 = t[2 * i], t1 = t[2 * i + 1];
      const Wide64 square = Wide64{x[i]} * x[i];
      const Wide64 low = Wide64{(t0 << 1) | shifted} + static_cast<Limb64>(square) + carry;
      const Wide64 high =
          Wide64{(t1 << 1) | (t0 >> 63)} + static_cast<Limb64>(square >> 64) + (low >> 64);
      shifted = t1 >> 63;
      t[2 * i] = static_cast<Limb64>(low);
      t[2 * i + 1] = static_cast<Limb64>(high);
      carry = static_cast<Limb64>(high >> 64);
    }
  }
};

// The driver's arithmetic with room for Karatsuba's scratch at this split.
struct Mul64Arithmetic : Arithmetic<Limb64> {
  Limb64 split_scratch[SplitScratchLimbs(Sizes<Limb64>::kLimbs, kMul64SplitLimbs)];
};

struct Mul64Kernels {
  using Limb = Limb64;
  using Context = Mul64Arithmetic;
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
    Limb spill = 0;
    for (int i = 0; i < n; ++i) {
      const Limb carry = AddMulRow64(t + i, a.m, n, t[i] * a.m_inv);
      const Wide64 s = Wide64{t[n + i]} + carry + spill;
      t[n + i] = static_cast<Limb>(s);
      spill = static_cast<Limb>(s >> 64);
    }
    LeaveBelowModulus(a, out, t + n, spill);
  }

  static void Multiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
    // The driver's context is always this kernel set's own.
    Limb *scratch = static_cast<Mul64Arithmetic &>(a).split_scratch;
    if (x == y) {
      quorlin_bignum::Square<Limb, Rows64>(a.t, x, a.n, scratch);
    } else {
      quorlin_bignum::Multiply<Limb, Rows64>(a.t, x, y, a.n, scratch);
    }
    Reduce(a, out, a.t, 2 * a.n);
  }
};

}  // namespace
}  // namespace quorlin_bignum

extern "C" void QUORLIN_STDCALL PowModMul64(uint32_t bit_count, const uint32_t *modulus,
                                            const uint32_t *exponent, const uint32_t *base,
                                            uint32_t *result) {
  quorlin_bignum::PowModLimbs<quorlin_bignum::Mul64Kernels>(bit_count, modulus, exponent, base,
                                                            result);
}
#endif
