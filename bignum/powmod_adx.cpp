// The exponentiation on processors with MULX, ADCX and ADOX: Montgomery
// products and squares in 64-bit limbs formed row by row, each row one pass
// of r += a b with two carry chains in flight, CF for the high halves of the
// products and OF for the running sum. The driver is the scalar
// candidate's; only the kernels differ.
#define QUORLIN_BIGNUM_ISA adx
#include "bignum/powmod_driver.h"

namespace {

using namespace quorlin_bignum;

using Limb = uint64_t;

// One limb of a row: lo:hi = a[i] b, lo += previous hi + CF, lo += r[i] + OF.
// `in` is the previous product's high limb, `out` receives this one's; the
// limbs are at a_limb and r_limb.
#define QUORLIN_ADX_STEP(a_limb, r_limb, in, out) \
  "mulx " a_limb ", %[lo], %[" out                \
  "]\n\t"                                         \
  "adcx %[" in                                    \
  "], %[lo]\n\t"                                  \
  "adox " r_limb                                  \
  ", %[lo]\n\t"                                   \
  "mov %[lo], " r_limb "\n\t"

// Limb i of the blocks, counted from RCX, and of the rest.
#define QUORLIN_ADX_BLOCK(i, in, out) \
  QUORLIN_ADX_STEP(i "(%[a],%%rcx,8)", i "(%[r],%%rcx,8)", in, out)
#define QUORLIN_ADX_REST(i, in, out) QUORLIN_ADX_STEP(i "(%[a])", i "(%[r])", in, out)

// r[0..n) += a[0..n) b; returns the carry limb. Eight limbs per step, then
// four, two and one as n has them. Nothing between the first and the last
// product may touch CF or OF: the loop counts in RCX toward zero, every
// branch is JRCXZ, and the pointers move by LEA.
inline Limb AddMul1(Limb *r, const Limb *a, int n, Limb b) {
  const int64_t blocks = n / 8;
  a += 8 * blocks;
  r += 8 * blocks;
  Limb lo, h0, h1;
  int64_t index = -8 * blocks;
  __asm__(
      "xor %k[h0], %k[h0]\n\t"
      "test %%rcx, %%rcx\n\t"  // and CF = OF = 0
      "jz 2f\n"
      "1:\n\t" QUORLIN_ADX_BLOCK("", "h0", "h1") QUORLIN_ADX_BLOCK("8", "h1", "h0")
          QUORLIN_ADX_BLOCK("16", "h0", "h1") QUORLIN_ADX_BLOCK("24", "h1", "h0")
              QUORLIN_ADX_BLOCK("32", "h0", "h1") QUORLIN_ADX_BLOCK("40", "h1", "h0")
                  QUORLIN_ADX_BLOCK("48", "h0", "h1") QUORLIN_ADX_BLOCK("56", "h1", "h0")
      "lea 8(%%rcx), %%rcx\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "mov %[four], %%ecx\n\t"
      "jrcxz 3f\n\t" QUORLIN_ADX_REST("", "h0", "h1") QUORLIN_ADX_REST("8", "h1", "h0")
          QUORLIN_ADX_REST("16", "h0", "h1") QUORLIN_ADX_REST("24", "h1", "h0")
      "lea 32(%[a]), %[a]\n\t"
      "lea 32(%[r]), %[r]\n"
      "3:\n\t"
      "mov %[two], %%ecx\n\t"
      "jrcxz 4f\n\t" QUORLIN_ADX_REST("", "h0", "h1") QUORLIN_ADX_REST("8", "h1", "h0")
      "lea 16(%[a]), %[a]\n\t"
      "lea 16(%[r]), %[r]\n"
      "4:\n\t"
      "mov %[one], %%ecx\n\t"
      "jrcxz 5f\n\t" QUORLIN_ADX_REST("", "h0", "h1")
      "mov %[h1], %[h0]\n"
      "5:\n\t"
      "mov $0, %k[lo]\n\t"
      "adcx %[lo], %[h0]\n\t"
      "adox %[lo], %[h0]"
      : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), "+c"(index), [a] "+r"(a), [r] "+r"(r)
      : [four] "r"(n & 4), [two] "r"(n & 2), [one] "r"(n & 1), "d"(b)
      : "cc", "memory");
  return h0;
}
#undef QUORLIN_ADX_REST
#undef QUORLIN_ADX_BLOCK
#undef QUORLIN_ADX_STEP

template <typename L>
void Zero(L *x, int n) {
  for (int i = 0; i < n; ++i) x[i] = 0;
}

// The rows below the Karatsuba split.
struct Rows {
  static constexpr int kSplitLimbs = kAdxSplitLimbs;

  // t[0..2n) = x y; t is neither.
  static void Multiply(Limb *t, const Limb *x, const Limb *y, int n) {
    Zero(t, n);
    for (int i = 0; i < n; ++i) t[n + i] = AddMul1(t + i, x, n, y[i]);
  }

  // t[0..2n) = x^2: the products of different limbs once, row by row (row i
  // ends where row i + 1 puts its carry), then doubled, with the squares of
  // the limbs added.
  static void Square(Limb *t, const Limb *x, int n) {
    Zero(t, n + 1);
    t[2 * n - 1] = 0;
    for (int i = 0; i + 1 < n; ++i) t[n + i] = AddMul1(t + 2 * i + 1, x + i + 1, n - 1 - i, x[i]);
    Limb shifted_out = 0, carry = 0;
    for (int k = 0; k < n; ++k) {
      const Wide<Limb> square = Wide<Limb>{x[k]} * x[k];
      const Limb low = t[2 * k], high = t[2 * k + 1];
      Wide<Limb> s = Wide<Limb>{(low << 1) | shifted_out} + static_cast<Limb>(square) + carry;
      t[2 * k] = static_cast<Limb>(s);
      s = Wide<Limb>{(high << 1) | (low >> 63)} + static_cast<Limb>(square >> 64) + (s >> 64);
      t[2 * k + 1] = static_cast<Limb>(s);
      carry = static_cast<Limb>(s >> 64);
      shifted_out = high >> 63;
    }
  }
};

struct AdxKernels {
  using Limb = ::Limb;
  static constexpr bool kSplitEvenModulus = true;

  // out = z / B^n mod m for z < m B^n of z_limbs limbs: row i adds the
  // multiple q m B^i that clears limb i, and its carry goes into limb i + n
  // with the one bit left over from the rows before. out may be z.
  static void Reduce(Arithmetic<Limb> &a, Limb *out, const Limb *z, int z_limbs) {
    const int n = a.n;
    Limb *t = a.t;
    if (z != t) {
      for (int i = 0; i < z_limbs; ++i) t[i] = z[i];
    }
    Zero(t + z_limbs, 2 * n - z_limbs);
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

extern "C" void QUORLIN_STDCALL PowModAdx(uint32_t bit_count, const uint32_t *modulus,
                                          const uint32_t *exponent, const uint32_t *base,
                                          uint32_t *result) {
  PowModLimbs<AdxKernels>(bit_count, modulus, exponent, base, result);
}
