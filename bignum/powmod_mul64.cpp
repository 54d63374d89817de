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

// r[0..n) += a[0..n) b; returns the carry limb. Four limbs a turn, then
// two and one: each block's low halves and the high halves below them are
// summed in one carry chain, which ends in the block's top high half, and
// the sums are added to r in a second. The high half of a b is at most
// B - 2, so neither chain's last carry overflows its limb.
inline Limb64 AddMulRow64(Limb64 *r, const Limb64 *a, int n, Limb64 b) {
  Limb64 carry = 0;
  int64_t blocks = n >> 2;
  Limb64 a0, a1, a2, a3, h0, h1, h2, h3, r0, r1, r2, r3;
  if (blocks != 0) {
    __asm__(
        "1:\n\t"
        "ldp %[a2], %[a3], [%[a], #16]\n\t"
        "ldp %[a0], %[a1], [%[a]], #32\n\t"
        "umulh %[h0], %[a0], %[b]\n\t"
        "mul %[a0], %[a0], %[b]\n\t"
        "umulh %[h1], %[a1], %[b]\n\t"
        "mul %[a1], %[a1], %[b]\n\t"
        "umulh %[h2], %[a2], %[b]\n\t"
        "mul %[a2], %[a2], %[b]\n\t"
        "umulh %[h3], %[a3], %[b]\n\t"
        "mul %[a3], %[a3], %[b]\n\t"
        "ldp %[r0], %[r1], [%[r]]\n\t"
        "ldp %[r2], %[r3], [%[r], #16]\n\t"
        "adds %[a0], %[a0], %[carry]\n\t"
        "adcs %[a1], %[a1], %[h0]\n\t"
        "adcs %[a2], %[a2], %[h1]\n\t"
        "adcs %[a3], %[a3], %[h2]\n\t"
        "adc %[carry], %[h3], xzr\n\t"
        "adds %[r0], %[r0], %[a0]\n\t"
        "adcs %[r1], %[r1], %[a1]\n\t"
        "adcs %[r2], %[r2], %[a2]\n\t"
        "adcs %[r3], %[r3], %[a3]\n\t"
        "cinc %[carry], %[carry], cs\n\t"
        "stp %[r2], %[r3], [%[r], #16]\n\t"
        "stp %[r0], %[r1], [%[r]], #32\n\t"
        "subs %[blocks], %[blocks], #1\n\t"
        "b.ne 1b"
        : [carry] "+r"(carry), [r] "+r"(r), [a] "+r"(a), [blocks] "+r"(blocks), [a0] "=&r"(a0),
          [a1] "=&r"(a1), [a2] "=&r"(a2), [a3] "=&r"(a3), [h0] "=&r"(h0), [h1] "=&r"(h1),
          [h2] "=&r"(h2), [h3] "=&r"(h3), [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2),
          [r3] "=&r"(r3)
        : [b] "r"(b)
        : "cc", "memory");
  }
  if ((n & 2) != 0) {
    __asm__(
        "ldp %[a0], %[a1], [%[a]], #16\n\t"
        "umulh %[h0], %[a0], %[b]\n\t"
        "mul %[a0], %[a0], %[b]\n\t"
        "umulh %[h1], %[a1], %[b]\n\t"
        "mul %[a1], %[a1], %[b]\n\t"
        "ldp %[r0], %[r1], [%[r]]\n\t"
        "adds %[a0], %[a0], %[carry]\n\t"
        "adcs %[a1], %[a1], %[h0]\n\t"
        "adc %[carry], %[h1], xzr\n\t"
        "adds %[r0], %[r0], %[a0]\n\t"
        "adcs %[r1], %[r1], %[a1]\n\t"
        "cinc %[carry], %[carry], cs\n\t"
        "stp %[r0], %[r1], [%[r]], #16"
        : [carry] "+r"(carry), [r] "+r"(r), [a] "+r"(a), [a0] "=&r"(a0), [a1] "=&r"(a1),
          [h0] "=&r"(h0), [h1] "=&r"(h1), [r0] "=&r"(r0), [r1] "=&r"(r1)
        : [b] "r"(b)
        : "cc", "memory");
  }
  if ((n & 1) != 0) {
    __asm__(
        "ldr %[a0], [%[a]]\n\t"
        "ldr %[r0], [%[r]]\n\t"
        "umulh %[h0], %[a0], %[b]\n\t"
        "mul %[a0], %[a0], %[b]\n\t"
        "adds %[a0], %[a0], %[carry]\n\t"
        "cinc %[h0], %[h0], cs\n\t"
        "adds %[r0], %[r0], %[a0]\n\t"
        "cinc %[carry], %[h0], cs\n\t"
        "str %[r0], [%[r]]"
        : [carry] "+r"(carry), [a0] "=&r"(a0), [h0] "=&r"(h0), [r0] "=&r"(r0)
        : [r] "r"(r), [a] "r"(a), [b] "r"(b)
        : "cc", "memory");
  }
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
