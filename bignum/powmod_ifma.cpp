// The exponentiation on processors with AVX-512 IFMA: Montgomery products in
// 52-bit digits, eight to a 512-bit register, each row of x y_i + q_i m taken
// by four multiply-adds a register (the low and high halves of both
// products) and the accumulator moved down one digit a row. Everything
// outside the powers is the MULX candidate's: the base enters Montgomery's
// form for 2^(64 n) there, is carried into the digits' form for 2^(52 L),
// raised, and carried back.
#define QUORLIN_BIGNUM_ISA ifma
#include <utility>

#include "arch/x86/avx512_intrinsics.h"
#include "bignum/digits_ifma.h"
#include "bignum/kernels_adx.h"

namespace {

using namespace quorlin_bignum;

using Limb = uint64_t;

constexpr int kDigitBits = 52;
constexpr Limb kDigitMask = (Limb{1} << kDigitBits) - 1;

// Digits of a full-size modulus with Montgomery's factor above 4m: 8192
// bits and two more.
constexpr int kMaxDigits = (8 * kBigNumberBytes + 2 + kDigitBits - 1) / kDigitBits;
constexpr int kMaxLanes = DigitLanes(kMaxDigits);
constexpr int kMaxRegisters = kMaxLanes / 8;
// Every digit array has this many zero digits before it (the rows read the
// digit below each register) and after it.
constexpr int kGap = 8;

// r = x y / 2^(52 L) mod m, below 2m, for x and y below 2m and 4m below
// 2^(52 L); k0 = -1/m mod 2^52. x, y, m and r have 8V digits (L + 1 <= 8V),
// x and m a zero digit before them; r may be x or y.
//
// Row i adds x y_i + q m to s, digit j of each product at digit j of s (its
// low half from x_j and m_j, its high half from x_(j-1) and m_(j-1), so no
// half crosses a register), then moves s down one digit: digit 0 and the
// carry held apart from s then sum to a multiple of 2^52, dropped but for
// its carry, held apart in turn. Each digit of s
// gains at most four halves below 2^52 a row, over at most L rows: below
// 2^62 for L up to 160.
//
// q_(i+1) needs digit 0 of s before row i + 1, which is digit 1 of s before
// row i plus row i's products at digit 1 and q_i's carry: that sum is formed
// from scalar products, so only one multiplication by k0 and the products of
// q_i with the modulus's two lowest digits stand between q_i and q_(i+1), and
// the vector rows run behind.
template <int V>
void MultiplyDigits(Limb *r, const Limb *x, const Limb *y, const Limb *m, Limb k0, int L) {
  const __m512i zero = _mm512_setzero_si512();
  __m512i s[V];
#pragma GCC unroll 32
  for (int v = 0; v < V; ++v) s[v] = zero;
  const Limb x0 = x[0], x1 = x[1], m0 = m[0], m1 = m[1];
  Limb t0 = (x0 * y[0]) & kDigitMask;
  Limb carry = 0;
  for (int i = 0; i < L; ++i) {
    const Limb b = y[i];
    const Limb q = (t0 * k0) & kDigitMask;
    // t0 + (m0 q mod 2^52) is t0 rounded up to a multiple of 2^52.
    carry = (t0 + kDigitMask) >> kDigitBits;
    const Limb s1 = static_cast<Limb>(_mm_extract_epi64(_mm512_castsi512_si128(s[0]), 1));
    const __m512i bv = _mm512_set1_epi64(static_cast<long long>(b));
    const __m512i qv = _mm512_set1_epi64(static_cast<long long>(q));
#pragma GCC unroll 32
    for (int v = 0; v < V; ++v) {
      __m512i t = _mm512_madd52lo_epu64(s[v], _mm512_loadu_si512(x + 8 * v), bv);
      t = _mm512_madd52hi_epu64(t, _mm512_loadu_si512(x + 8 * v - 1), bv);
      __m512i u = _mm512_madd52lo_epu64(zero, _mm512_loadu_si512(m + 8 * v), qv);
      u = _mm512_madd52hi_epu64(u, _mm512_loadu_si512(m + 8 * v - 1), qv);
      s[v] = _mm512_add_epi64(t, u);
    }
#pragma GCC unroll 32
    for (int v = 0; v + 1 < V; ++v) s[v] = _mm512_alignr_epi64(s[v + 1], s[v], 1);
    s[V - 1] = _mm512_alignr_epi64(zero, s[V - 1], 1);
    if (i + 1 < L) {
      const unsigned __int128 xb = static_cast<unsigned __int128>(x0) * b;
      const unsigned __int128 mq = static_cast<unsigned __int128>(m0) * q;
      t0 = s1 + ((x1 * b) & kDigitMask) + static_cast<Limb>(xb >> kDigitBits) +
           ((x0 * y[i + 1]) & kDigitMask) + ((m1 * q) & kDigitMask) +
           static_cast<Limb>(mq >> kDigitBits) + carry;
    }
  }
  s[0] = _mm512_mask_add_epi64(s[0], 1, s[0], _mm512_set1_epi64(static_cast<long long>(carry)));
  // Back to digits below 2^52: each digit's bits from 52 up onto the digit
  // above, then the carries of one that this leaves, found as the carries of
  // one addition of bit masks: g (digits at 2^52 or more) shifted up, into p
  // (digits at 2^52 - 1).
  const __m512i mask = _mm512_set1_epi64(static_cast<long long>(kDigitMask));
  __m512i high[V];
#pragma GCC unroll 32
  for (int v = 0; v < V; ++v) high[v] = _mm512_srli_epi64(s[v], kDigitBits);
#pragma GCC unroll 32
  for (int v = V - 1; v >= 0; --v) {
    const __m512i up = _mm512_alignr_epi64(high[v], v > 0 ? high[v - 1] : zero, 7);
    s[v] = _mm512_add_epi64(_mm512_and_si512(s[v], mask), up);
  }
  constexpr int kWords = (8 * V + 63) / 64;
  uint64_t g[kWords] = {}, p[kWords] = {};
#pragma GCC unroll 32
  for (int v = 0; v < V; ++v) {
    g[v / 8] |= uint64_t{_mm512_cmpgt_epu64_mask(s[v], mask)} << (8 * (v % 8));
    p[v / 8] |= uint64_t{_mm512_cmpeq_epu64_mask(s[v], mask)} << (8 * (v % 8));
  }
  unsigned char mask_carry = 0;
  uint64_t g_in = 0;
#pragma GCC unroll 4
  for (int w = 0; w < kWords; ++w) {
    unsigned long long sum;
    mask_carry = _addcarry_u64(mask_carry, (g[w] << 1) | g_in, p[w], &sum);
    g_in = g[w] >> 63;
    g[w] = sum ^ p[w];
  }
#pragma GCC unroll 32
  for (int v = 0; v < V; ++v) {
    const __mmask8 plus_one = static_cast<__mmask8>(g[v / 8] >> (8 * (v % 8)));
    const __m512i digits = _mm512_mask_sub_epi64(s[v], plus_one, s[v], _mm512_set1_epi64(-1));
    _mm512_storeu_si512(r + 8 * v, _mm512_and_si512(digits, mask));
  }
}

using DigitProduct = void (*)(Limb *, const Limb *, const Limb *, const Limb *, Limb, int);

template <int... V>
struct DigitProducts {
  static constexpr DigitProduct kByRegisters[] = {nullptr, MultiplyDigits<V>...};
};

template <int... I>
constexpr auto MakeDigitProducts(std::integer_sequence<int, I...>) {
  return DigitProducts<(I + 1)...>{};
}
using Products = decltype(MakeDigitProducts(std::make_integer_sequence<int, kMaxRegisters>{}));

// The product for operands of DigitLanes(digits) digits.
DigitProduct ProductFor(int digits) { return Products::kByRegisters[DigitLanes(digits) / 8]; }

// The MULX candidate's arithmetic, with the digits' modulus and scratch.
struct DigitArithmetic : Arithmetic<Limb> {
  int digits;  // L: Montgomery's factor is 2^(52 L)
  Limb k0;     // -1/m mod 2^52
  DigitProduct product;
  alignas(64) Limb modulus[kGap + kMaxLanes + kGap];
  alignas(64) Limb acc[kGap + kMaxLanes + kGap];
  alignas(64) Limb scratch[kGap + kMaxLanes + kGap];
};

// d[0..lanes) = the 52-bit digits of x[0..n).
void ToDigits(Limb *d, const Limb *x, int n, int lanes) {
  unsigned __int128 bits = 0;
  int held = 0, j = 0;
  for (int k = 0; k < lanes; ++k) {
    if (held < kDigitBits && j < n) {
      bits |= static_cast<unsigned __int128>(x[j++]) << held;
      held += 64;
    }
    d[k] = static_cast<Limb>(bits) & kDigitMask;
    bits >>= kDigitBits;
    held = held > kDigitBits ? held - kDigitBits : 0;
  }
}

// x[0..n) = the number of digits d[0..digits), each below 2^52.
void FromDigits(Limb *x, int n, const Limb *d, int digits) {
  unsigned __int128 bits = 0;
  int held = 0, k = 0;
  for (int j = 0; j < n; ++j) {
    while (held < 64 && k < digits) {
      bits |= static_cast<unsigned __int128>(d[k++]) << held;
      held += kDigitBits;
    }
    x[j] = static_cast<Limb>(bits);
    bits >>= 64;
    held = held > 64 ? held - 64 : 0;
  }
}

// out[0..n) = 2^power mod m, dividing in a.t.
void PowerOfTwo(Arithmetic<Limb> &a, int power, Limb *out) {
  const int count = power / 64 + 1 > a.n ? power / 64 + 1 : a.n;
  Clear(a.t, count);
  a.t[power / 64] = Limb{1} << (power % 64);
  Remainder(a, a.t, count, out);
}

// The digits' products, in the places the driver's exponentiation calls
// Montgomery's.
struct DigitKernels {
  using Limb = ::Limb;
  static void Multiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
    DigitArithmetic &d = static_cast<DigitArithmetic &>(a);
    d.product(out, x, y, d.modulus + kGap, d.k0, d.digits);
  }
};

struct IfmaKernels : AdxKernels {
  using Context = DigitArithmetic;
  static constexpr bool kOwnPowers = true;

  // acc = x^e in Montgomery's form for 2^(64 n), x in table[0..n): the
  // table's first table_limbs limbs hold the digits' odd powers.
  static void Power(Arithmetic<Limb> &a, Limb *acc, Limb *table, const uint32_t *exponent,
                    int64_t top, int table_limbs) {
    DigitArithmetic &d = static_cast<DigitArithmetic &>(a);
    const int n = a.n;
    const int bits = 64 * n - CountLeadingZeros(a.m[n - 1]);
    d.digits = (bits + 2 + kDigitBits - 1) / kDigitBits;
    d.product = ProductFor(d.digits);
    d.k0 = a.m_inv & kDigitMask;
    // Digits of every operand, in whole registers, and the table's spacing.
    const int lanes = DigitLanes(d.digits), stride = lanes + kGap;
    for (Limb *array : {d.modulus, d.acc, d.scratch}) Clear(array, kGap + kMaxLanes + kGap);
    ToDigits(d.modulus + kGap, a.m, n, lanes);
    Limb *x = d.scratch + kGap, *y = d.acc + kGap;
    // x 2^(52 L) = (x 2^(64 n)) 2^(104 L - 64 n) / 2^(52 L).
    ToDigits(x, table, n, lanes);
    PowerOfTwo(a, 2 * kDigitBits * d.digits - 64 * n, acc);
    ToDigits(y, acc, n, lanes);
    // The powers from a 64-byte line, each after a gap of zero digits.
    Limb *line =
        reinterpret_cast<Limb *>((reinterpret_cast<uintptr_t>(table) + 63) & ~uintptr_t{63});
    const int capacity = table_limbs - static_cast<int>(line - table) - kGap;
    Clear(line, capacity + kGap);
    Limb *powers = line + kGap;
    d.product(powers, x, y, d.modulus + kGap, d.k0, d.digits);
    a.n = stride;
    Exponentiate<DigitKernels>(a, y, powers, exponent, top, capacity);
    a.n = n;
    // Back: y 2^(64 n) / 2^(52 L) with y = x^e 2^(52 L), below 2m.
    PowerOfTwo(a, 64 * n, acc);
    ToDigits(x, acc, n, lanes);
    d.product(y, y, x, d.modulus + kGap, d.k0, d.digits);
    FromDigits(a.t, n + 1, y, d.digits);
    LeaveBelowModulus(a, acc, a.t, a.t[n]);
  }
};

}  // namespace

void quorlin_bignum::MultiplyIfmaDigits(uint64_t *r, const uint64_t *x, const uint64_t *y,
                                        const uint64_t *m, uint64_t k0, int digits) {
  ProductFor(digits)(r, x, y, m, k0, digits);
}

extern "C" void QUORLIN_STDCALL PowModIfma(uint32_t bit_count, const uint32_t *modulus,
                                           const uint32_t *exponent, const uint32_t *base,
                                           uint32_t *result) {
  PowModLimbs<IfmaKernels>(bit_count, modulus, exponent, base, result);
}
