// Word-level modular exponentiation, sized to the modulus: Montgomery
// multiplication for an odd modulus, schoolbook division for an even one, and
// products truncated to 8192 bits for a zero modulus; a sliding window over
// the exponent from its highest set bit down.
#include "bignum/powmod_driver.h"

namespace {

using namespace quorlin_bignum;

// out = x y / B^n mod m for x, y < m, out < m; y may be x, out either.
// Montgomery's reduction woven into the columns of the product: column i
// below n picks the multiple q[i] of m that clears it, and the columns from n
// up are the result, (x y + q m) / B^n < 2m.
template <typename Limb>
void MontgomeryMultiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
  const int n = a.n;
  Limb *q = a.t, *r = a.t + n;
  Limb acc[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    Column(acc, x, y, i, n);
    Dot(acc, q, a.m + i, i);
    q[i] = static_cast<Limb>(acc[0] * a.m_inv);
    MultiplyAdd(acc, q[i], a.m[0]);
    NextColumn(acc);
  }
  for (int i = n; i < 2 * n - 1; ++i) {
    Column(acc, x, y, i, n);
    ProductColumn(acc, q, a.m, i, n);
    r[i - n] = acc[0];
    NextColumn(acc);
  }
  r[n - 1] = acc[0];
  LeaveBelowModulus(a, out, r, acc[1]);
}

// out = z / B^n mod m for z < m B^n of z_limbs limbs, out < m: the
// reduction of MontgomeryMultiply alone, on a number stored whole. z may be
// a.t, whose limb i each column reads before storing q or the result over
// it; out may be z.
template <typename Limb>
void MontgomeryReduce(Arithmetic<Limb> &a, Limb *out, const Limb *z, int z_limbs) {
  const int n = a.n;
  Limb *q = a.t, *r = a.t + n;
  Limb acc[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    if (i < z_limbs) MultiplyAdd(acc, z[i], Limb{1});
    Dot(acc, q, a.m + i, i);
    q[i] = static_cast<Limb>(acc[0] * a.m_inv);
    MultiplyAdd(acc, q[i], a.m[0]);
    NextColumn(acc);
  }
  for (int i = n; i < 2 * n; ++i) {
    if (i < z_limbs) MultiplyAdd(acc, z[i], Limb{1});
    ProductColumn(acc, q, a.m, i, n);
    r[i - n] = acc[0];
    NextColumn(acc);
  }
  LeaveBelowModulus(a, out, r, acc[0]);
}

// out = x^2 / B^n mod m for x < m; out may be x. Kept out of
// MontgomeryMultiply, whose fused columns are slower with it inlined.
template <typename Limb>
__attribute__((noinline)) void MontgomerySquare(Arithmetic<Limb> &a, Limb *out, const Limb *x) {
  Square(a.t, x, a.n, a.d);
  MontgomeryReduce(a, out, a.t, 2 * a.n);
}

// out = x y / B^n mod m, the product formed whole by Karatsuba's steps and
// then reduced: from kSplitLimbs limbs on, faster than the fused columns.
template <typename Limb>
__attribute__((noinline)) void MontgomeryProduct(Arithmetic<Limb> &a, Limb *out, const Limb *x,
                                                 const Limb *y) {
  Multiply(a.t, x, y, a.n, a.d);
  MontgomeryReduce(a, out, a.t, 2 * a.n);
}

// The columns fused with the reduction below kSplitLimbs limbs; from there
// on, products and squares formed whole and then reduced.
template <typename L>
struct ScalarKernels {
  using Limb = L;
  using Context = Arithmetic<Limb>;
  static constexpr bool kSplitEvenModulus = false;
  static constexpr bool kOwnPowers = false;
  static void Multiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
    if (a.n < kSplitLimbs) {
      MontgomeryMultiply(a, out, x, y);
    } else if (x == y) {
      MontgomerySquare(a, out, x);
    } else {
      MontgomeryProduct(a, out, x, y);
    }
  }
  static void Reduce(Arithmetic<Limb> &a, Limb *out, const Limb *z, int z_limbs) {
    MontgomeryReduce(a, out, z, z_limbs);
  }
};

}  // namespace

extern "C" {

void PowModLimbs32(uint32_t bit_count, const uint32_t *modulus, const uint32_t *exponent,
                   const uint32_t *base, uint32_t *result) {
  PowModLimbs<ScalarKernels<uint32_t>>(bit_count, modulus, exponent, base, result);
}

void QUORLIN_STDCALL PowModScalar(uint32_t bit_count, const uint32_t *modulus,
                                  const uint32_t *exponent, const uint32_t *base,
                                  uint32_t *result) {
#if defined(__SIZEOF_INT128__)
  PowModLimbs<ScalarKernels<uint64_t>>(bit_count, modulus, exponent, base, result);
#else
  PowModLimbs<ScalarKernels<uint32_t>>(bit_count, modulus, exponent, base, result);
#endif
}

}  // extern "C"
