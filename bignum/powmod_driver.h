// The exponentiation's driver, shared by its candidates: the modulus's
// constants, the base brought into the working representation, and a sliding
// window over the exponent from its highest set bit down. A candidate gives
// its Montgomery kernels as K: K::Limb, K::Context (Arithmetic<Limb> or a
// type built on it), and K::Multiply(a, out, x, y) (y may be x, out either)
// and K::Reduce(a, out, z, z_limbs) with MontgomeryReduce's contract. A K
// with kOwnPowers raises Montgomery-form numbers itself, in a representation
// of its own, through K::Power with Exponentiate's contract. A K may give
// K::kTableLimbs, the room for its powers, where it takes a wider window than
// Sizes' table allows.
#ifndef QUORLIN_BIGNUM_POWMOD_DRIVER_H
#define QUORLIN_BIGNUM_POWMOD_DRIVER_H

#include <type_traits>

#include "bignum/limbs.h"
#include "bignum/powmod.h"

namespace quorlin_bignum {
// Internal to each including file: the files that include this header are
// compiled with different instruction sets.
namespace {

// The MULX candidate's products and squares split from this many 64-bit
// limbs on.
constexpr int kAdxSplitLimbs = 64;

enum class Reduction { kMontgomery, kDivision, kTruncation };

template <typename Limb>
struct Sizes {
  static constexpr int kBits = 8 * sizeof(Limb);
  static constexpr int kWordsPerLimb = sizeof(Limb) / 4;
  static constexpr int kLimbs = kBigNumberWords / kWordsPerLimb;
  // Room for the precomputed odd powers: 8 KiB, eight full-size numbers, or
  // more entries (a wider window) for a smaller modulus.
  static constexpr int kTableLimbs = 8 * kLimbs;
  // A product of two full numbers, shifted by up to two limbs for division.
  static constexpr int kScratchLimbs = 2 * kLimbs + 2;
  // The divisor, one limb longer than the modulus at most, and Karatsuba's
  // scratch for the smallest split a candidate uses: 64-bit limbs are split
  // from kAdxSplitLimbs on by the MULX candidate.
  static constexpr int kSplitScratch =
      SplitScratchLimbs(kLimbs, kWordsPerLimb == 2 ? kAdxSplitLimbs : kSplitLimbs);
  static constexpr int kSplitScratchLimbs = kSplitScratch > kLimbs + 1 ? kSplitScratch : kLimbs + 1;
};

// The room for the precomputed powers: K::kTableLimbs, or Sizes' table.
template <typename K, typename = void>
struct TableOf {
  static constexpr int kLimbs = Sizes<typename K::Limb>::kTableLimbs;
};
template <typename K>
struct TableOf<K, std::void_t<decltype(K::kTableLimbs)>> {
  static constexpr int kLimbs = K::kTableLimbs;
};

template <typename Limb>
struct Arithmetic {
  using S = Sizes<Limb>;
  Reduction reduction;
  int n;        // limbs of every operand: the modulus's, or all 8192 bits
  Limb m_inv;   // -1/m mod 2^kBits (Montgomery)
  int d_limbs;  // the divisor d = m << shift, at least two limbs (division)
  int shift;
  Limb d_inv;  // reciprocal of d's top two limbs (division)
  Limb m[S::kLimbs];
  Limb t[S::kScratchLimbs];  // products and dividends
  // The divisor (division); in Montgomery form, Square's scratch.
  Limb d[S::kSplitScratchLimbs];
};

template <typename Limb>
int CountLeadingZeros(Limb x) {
  return sizeof(Limb) == 8 ? __builtin_clzll(static_cast<unsigned long long>(x))
                           : __builtin_clz(static_cast<unsigned>(x));
}

template <typename Limb>
void Copy(Limb *destination, const Limb *source, int n) {
  for (int i = 0; i < n; ++i) destination[i] = source[i];
}

template <typename Limb>
void Clear(Limb *x, int n) {
  for (int i = 0; i < n; ++i) x[i] = 0;
}

// Number of limbs up to the highest nonzero one; 0 for zero.
template <typename Limb>
int Trimmed(const Limb *x, int n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

template <typename Limb>
void LoadWords(Limb *x, const uint32_t *words) {
  using S = Sizes<Limb>;
  for (int i = 0; i < S::kLimbs; ++i) {
    Limb limb = 0;
    for (int k = S::kWordsPerLimb - 1; k >= 0; --k) {
      limb = static_cast<Limb>((Wide<Limb>{limb} << 32) | words[S::kWordsPerLimb * i + k]);
    }
    x[i] = limb;
  }
}

template <typename Limb>
void StoreWords(uint32_t *words, const Limb *x, int n) {
  using S = Sizes<Limb>;
  for (int i = 0; i < S::kLimbs; ++i) {
    const Limb limb = i < n ? x[i] : 0;
    for (int k = 0; k < S::kWordsPerLimb; ++k) {
      words[S::kWordsPerLimb * i + k] = static_cast<uint32_t>(Wide<Limb>{limb} >> (32 * k));
    }
  }
}

// -1/m0 mod 2^kBits by Newton's iteration; m0 odd is its own inverse mod 8,
// and each step doubles the correct bits.
template <typename Limb>
Limb NegatedInverse(Limb m0) {
  Limb inverse = m0;
  for (int bits = 3; bits < Sizes<Limb>::kBits; bits *= 2) inverse *= Limb{2} - m0 * inverse;
  return static_cast<Limb>(0 - inverse);
}

// floor((B^3 - 1) / (d1 B + d0)) - B for B = 2^kBits and d1's top bit set:
// the reciprocal that turns each quotient estimate into multiplications.
template <typename Limb>
Limb Reciprocal(Limb d1, Limb d0) {
  constexpr int kBits = Sizes<Limb>::kBits;
  using W = Wide<Limb>;
  Limb v =
      static_cast<Limb>(((W{static_cast<Limb>(~d1)} << kBits) | static_cast<Limb>(~Limb{0})) / d1);
  Limb p = static_cast<Limb>(d1 * v + d0);
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const W t = W{v} * d0;
  const Limb t1 = static_cast<Limb>(t >> kBits), t0 = static_cast<Limb>(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return v;
}

// The quotient of (u2 u1 u0) by (d1 d0), given (u2 u1) < (d1 d0).
template <typename Limb>
Limb Quotient3By2(Limb u2, Limb u1, Limb u0, Limb d1, Limb d0, Limb v) {
  constexpr int kBits = Sizes<Limb>::kBits;
  using W = Wide<Limb>;
  const W q = W{v} * u2 + ((W{u2} << kBits) | u1);
  Limb q1 = static_cast<Limb>(q >> kBits);
  const Limb q0 = static_cast<Limb>(q);
  const Limb r1 = static_cast<Limb>(u1 - q1 * d1);
  const W d = (W{d1} << kBits) | d0;
  W r = ((W{r1} << kBits) | u0) - W{d0} * q1 - d;
  ++q1;
  if (static_cast<Limb>(r >> kBits) >= q0) {
    --q1;
    r += d;
  }
  if (r >= d) ++q1;
  return q1;
}

// u[0..count) <<= shift bits, into count + shift / kBits + 1 limbs.
template <typename Limb>
void ShiftUp(Limb *u, int count, int shift) {
  constexpr int kBits = Sizes<Limb>::kBits;
  const int limbs = shift / kBits, bits = shift % kBits;
  for (int k = count + limbs; k >= 0; --k) {
    const int from = k - limbs;
    const Limb high = from < count && from >= 0 ? u[from] : 0;
    const Limb low = from >= 1 && from <= count ? u[from - 1] : 0;
    u[k] = bits == 0 ? high : static_cast<Limb>((high << bits) | (low >> (kBits - bits)));
  }
}

// x[0..n) = u >> shift, where u has n + shift / kBits + 1 limbs.
template <typename Limb>
void ShiftDown(Limb *x, const Limb *u, int n, int shift) {
  constexpr int kBits = Sizes<Limb>::kBits;
  const int limbs = shift / kBits, bits = shift % kBits;
  for (int k = 0; k < n; ++k) {
    const Limb low = u[k + limbs], high = u[k + limbs + 1];
    x[k] = bits == 0 ? low : static_cast<Limb>((low >> bits) | (high << (kBits - bits)));
  }
}

// x[0..n) = u[0..count) mod m, count >= n. u is overwritten and needs room
// for count + 2 limbs; x may be u.
template <typename Limb>
void Remainder(const Arithmetic<Limb> &a, Limb *u, int count, Limb *x) {
  ShiftUp(u, count, a.shift);
  const int dn = a.d_limbs;
  const int length = count + a.shift / Sizes<Limb>::kBits + 1;
  const Limb d1 = a.d[dn - 1], d0 = a.d[dn - 2];
  // The top limb holds only bits shifted out, below d1: every window of
  // dn + 1 limbs starts below d B, so each quotient limb fits.
  for (int j = length - dn - 1; j >= 0; --j) {
    Limb *window = u + j;
    const Limb u2 = window[dn], u1 = window[dn - 1], u0 = window[dn - 2];
    // The estimate from the top three limbs is never too small and at most
    // two too large.
    Limb q = u2 == d1 && u1 == d0 ? static_cast<Limb>(~Limb{0})
                                  : Quotient3By2(u2, u1, u0, d1, d0, a.d_inv);
    const Limb borrow = SubMul1(window, a.d, dn, q);
    bool negative = window[dn] < borrow;
    window[dn] -= borrow;
    while (negative) {
      const Limb carry = Add(window, window, a.d, dn);
      window[dn] += carry;
      negative = !(carry != 0 && window[dn] == 0);
    }
  }
  ShiftDown(x, u, a.n, a.shift);
}

// out = r mod m for r + carry B^n < 2m: at most one subtraction.
template <typename Limb>
void LeaveBelowModulus(const Arithmetic<Limb> &a, Limb *out, const Limb *r, Limb carry) {
  if (carry != 0 || Compare(r, a.m, a.n) >= 0) {
    Subtract(out, r, a.m, a.n);
  } else {
    Copy(out, r, a.n);
  }
}

// Chooses the reduction for the modulus in a.m and prepares its constants.
template <typename Limb>
void PrepareModulus(Arithmetic<Limb> &a) {
  using S = Sizes<Limb>;
  a.n = Trimmed(a.m, S::kLimbs);
  if (a.n == 0) {
    a.reduction = Reduction::kTruncation;
    a.n = S::kLimbs;
    return;
  }
  a.reduction = (a.m[0] & 1) != 0 ? Reduction::kMontgomery : Reduction::kDivision;
  a.m_inv = NegatedInverse(a.m[0]);
  // Division needs a divisor of two limbs or more with its top bit set: a
  // one-limb modulus is taken one limb up.
  const int extra = a.n == 1 ? 1 : 0;
  a.d_limbs = a.n + extra;
  a.shift = CountLeadingZeros(a.m[a.n - 1]) + extra * S::kBits;
  Clear(a.d, a.d_limbs);
  const int bits = a.shift % S::kBits;
  for (int k = 0; k < a.n; ++k) {
    const Limb low = k >= 1 ? a.m[k - 1] : 0;
    a.d[k + extra] =
        bits == 0 ? a.m[k] : static_cast<Limb>((a.m[k] << bits) | (low >> (S::kBits - bits)));
  }
  a.d_inv = Reciprocal(a.d[a.d_limbs - 1], a.d[a.d_limbs - 2]);
}

template <typename Limb>
void Prepare(Arithmetic<Limb> &a, const uint32_t *modulus) {
  LoadWords(a.m, modulus);
  PrepareModulus(a);
}

// x = the base in the working representation: b 2^(n kBits) mod m for
// Montgomery, b mod m for division, b itself for truncation. The base lies
// in t from limb kLimbs on.
template <typename Limb>
void EnterBase(Arithmetic<Limb> &a, Limb *x) {
  using S = Sizes<Limb>;
  Limb *base = a.t + S::kLimbs;
  const int n = a.n;
  int length = Trimmed(base, S::kLimbs);
  if (length < n) length = n;
  switch (a.reduction) {
    case Reduction::kMontgomery:
      Clear(base - n, n);
      Remainder(a, base - n, length + n, x);
      break;
    case Reduction::kDivision:
      Remainder(a, base, length, x);
      break;
    case Reduction::kTruncation:
      Copy(x, base, n);
      break;
  }
}

// Width of the exponent windows: one more bit pays when the multiplications
// it saves, about bits/(w+1) - bits/(w+2), outnumber the 2^(w-1) more powers
// to precompute.
constexpr uint32_t kWiderWindowAbove[] = {6, 24, 80, 240, 672, 1792, 4608};

template <typename Limb>
int WindowWidth(uint32_t exponent_bits, int n, int table_limbs) {
  int width = 1;
  for (uint32_t threshold : kWiderWindowAbove) {
    if (exponent_bits <= threshold || (1 << width) * n > table_limbs) break;
    ++width;
  }
  return width;
}

// Set bits among bits 0 to top of the exponent.
inline int64_t SetBits(const uint32_t *exponent, int64_t top) {
  int64_t count = 0;
  for (int64_t word = 0; word <= top / 32; ++word) {
    uint32_t bits = exponent[word];
    if (word == top / 32 && top % 32 != 31) bits &= (uint32_t{2} << (top % 32)) - 1;
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0fu;
    count += (bits * 0x01010101u) >> 24;
  }
  return count;
}

// The window width for the exponent's bits 0 to top: WindowWidth's, or 1 when
// the exponent has so few set bits (65537 has two) that one multiplication
// per set bit costs no more than the table's powers and the windows of the
// wider width, about bits / (width + 1) of them.
template <typename Limb>
int ExponentWindowWidth(const uint32_t *exponent, int64_t top, int n, int table_limbs) {
  const int width = WindowWidth<Limb>(static_cast<uint32_t>(top + 1), n, table_limbs);
  if (width == 1) return 1;
  const int64_t wide_cost = (top + 1) / (width + 1) + (int64_t{1} << (width - 1));
  return SetBits(exponent, top) <= wide_cost ? 1 : width;
}

inline bool Bit(const uint32_t *exponent, int64_t k) {
  return ((exponent[k / 32] >> (k % 32)) & 1) != 0;
}

// Position of the highest set bit among bits 0 to bit_count - 1; -1 if none.
inline int64_t TopBit(const uint32_t *exponent, uint32_t bit_count) {
  for (int64_t word = (int64_t{bit_count} + 31) / 32 - 1; word >= 0; --word) {
    uint32_t bits = exponent[word];
    const int64_t past = int64_t{bit_count} - 32 * word;
    if (past < 32) bits &= (uint32_t{1} << past) - 1;
    if (bits != 0) return 32 * word + 31 - __builtin_clz(bits);
  }
  return -1;
}

// out = x y reduced; y may be x, out either.
template <typename K>
void MultiplyMod(Arithmetic<typename K::Limb> &a, typename K::Limb *out, const typename K::Limb *x,
                 const typename K::Limb *y) {
  switch (a.reduction) {
    case Reduction::kMontgomery:
      K::Multiply(a, out, x, y);
      break;
    case Reduction::kDivision:
      MultiplySchoolbook(a.t, x, y, a.n);
      Remainder(a, a.t, 2 * a.n, out);
      break;
    case Reduction::kTruncation:
      MultiplyLow(a.t, x, y, a.n);
      Copy(out, a.t, a.n);
      break;
  }
}

template <typename K>
void SquareMod(Arithmetic<typename K::Limb> &a, typename K::Limb *x) {
  MultiplyMod<K>(a, x, x, x);
}

// acc = x^e in the working representation, left to right. table[k] holds
// x^(2k+1) for every odd window value, in its first table_limbs limbs.
template <typename K, typename Limb = typename K::Limb>
void Exponentiate(Arithmetic<Limb> &a, Limb *acc, Limb *table, const uint32_t *exponent,
                  int64_t top, int table_limbs = TableOf<K>::kLimbs) {
  const int n = a.n;
  const int width = ExponentWindowWidth<Limb>(exponent, top, n, table_limbs);
  const int entries = 1 << (width - 1);
  if (entries > 1) {
    Copy(acc, table, n);
    SquareMod<K>(a, acc);
    for (int k = 1; k < entries; ++k) MultiplyMod<K>(a, table + k * n, table + (k - 1) * n, acc);
  }
  bool started = false;
  for (int64_t i = top; i >= 0;) {
    if (!Bit(exponent, i)) {
      SquareMod<K>(a, acc);
      --i;
      continue;
    }
    // The window runs from bit i down to its lowest set bit.
    int64_t low = i - width + 1 > 0 ? i - width + 1 : 0;
    while (!Bit(exponent, low)) ++low;
    uint32_t value = 0;
    for (int64_t k = i; k >= low; --k) value = (value << 1) | (Bit(exponent, k) ? 1 : 0);
    const Limb *power = table + (value >> 1) * n;
    if (started) {
      for (int64_t k = i; k >= low; --k) SquareMod<K>(a, acc);
      MultiplyMod<K>(a, acc, acc, power);
    } else {
      Copy(acc, power, n);
      started = true;
    }
    i = low - 1;
  }
}

// Exponentiate, or the kernels' own powers for Montgomery's reduction.
template <typename K, typename Limb = typename K::Limb>
void Power(Arithmetic<Limb> &a, Limb *acc, Limb *table, const uint32_t *exponent, int64_t top,
           int table_limbs = TableOf<K>::kLimbs) {
  if constexpr (K::kOwnPowers) {
    if (a.reduction == Reduction::kMontgomery) {
      K::Power(a, acc, table, exponent, top, table_limbs);
      return;
    }
  }
  Exponentiate<K>(a, acc, table, exponent, top, table_limbs);
}

// r[0..n) += x[0..n) y; returns the carry limb. For the few products
// outside the exponentiation.
template <typename Limb>
Limb AddMulRow(Limb *r, const Limb *x, int n, Limb y) {
  Limb carry = 0;
  for (int i = 0; i < n; ++i) {
    const Wide<Limb> s = Wide<Limb>{x[i]} * y + r[i] + carry;
    r[i] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> Sizes<Limb>::kBits);
  }
  return carry;
}

// An even modulus m = o 2^s, o odd, as two exponentiations and their
// recombination: r2 = b^e mod 2^s in products truncated to s bits, r1 =
// b^e mod o by Montgomery's, and r = r1 + o ((r2 - r1) / o mod 2^s), which
// is below o 2^s = m. Both run on fewer limbs than m and neither divides.
// False, with nothing done, for a zero or odd modulus. The base lies in t
// from limb kLimbs on, and the truncated products leave it there.
template <typename K, typename Limb = typename K::Limb>
bool PowModEvenModulus(Arithmetic<Limb> &a, Limb *acc, Limb *table, const uint32_t *modulus,
                       const uint32_t *exponent, int64_t top, uint32_t *result) {
  using S = Sizes<Limb>;
  constexpr int kBits = S::kBits;
  LoadWords(a.m, modulus);
  if (Trimmed(a.m, S::kLimbs) == 0 || (a.m[0] & 1) != 0) return false;
  int s = 0;
  while (a.m[s / kBits] == 0) s += kBits;
  s += __builtin_ctzll(static_cast<unsigned long long>(a.m[s / kBits]));
  const int n2 = (s + kBits - 1) / kBits;
  const Limb top_mask = s % kBits == 0 ? ~Limb{0} : static_cast<Limb>((Limb{1} << (s % kBits)) - 1);
  a.reduction = Reduction::kTruncation;
  a.n = n2;
  EnterBase(a, table);
  Exponentiate<K>(a, acc, table, exponent, top);
  // r2 is kept at the table's end through the odd part, whose powers stay
  // below it, and through the recombination, which needs 4 n2 limbs.
  constexpr int kTable = TableOf<K>::kLimbs;
  static_assert(5 * S::kLimbs <= kTable, "r2 and the recombination's scratch overlap");
  Limb *r2 = table + kTable - n2;
  Copy(r2, acc, n2);
  r2[n2 - 1] &= top_mask;
  // o = m >> s, in a.m.
  const int limbs = s / kBits, bits = s % kBits;
  for (int k = 0; k < S::kLimbs; ++k) {
    const Limb low = k + limbs < S::kLimbs ? a.m[k + limbs] : 0;
    const Limb high = k + limbs + 1 < S::kLimbs ? a.m[k + limbs + 1] : 0;
    a.m[k] = bits == 0 ? low : static_cast<Limb>((low >> bits) | (high << (kBits - bits)));
  }
  PrepareModulus(a);
  const int n1 = a.n;
  if (n1 == 1 && a.m[0] == 1) {
    StoreWords(result, r2, n2);
    return true;
  }
  EnterBase(a, table);
  Power<K>(a, acc, table, exponent, top, kTable - n2);
  K::Reduce(a, acc, acc, n1);
  // In table: o and r1 to n2 limbs, and 1/o mod B^n2 by Newton's steps
  // x = x (2 - o x) from -m_inv, each doubling the correct limbs.
  Limb *o = table, *x = table + n2, *u = table + 2 * n2, *d = table + 3 * n2;
  for (int k = 0; k < n2; ++k) {
    o[k] = k < n1 ? a.m[k] : 0;
    d[k] = k < n1 ? acc[k] : 0;
    x[k] = 0;
  }
  x[0] = static_cast<Limb>(0 - a.m_inv);
  for (int correct = 1; correct < n2; correct *= 2) {
    MultiplyLow(a.t, o, x, n2);
    // u = 2 - o x mod B^n2
    Limb borrow = 0;
    for (int k = 0; k < n2; ++k) {
      const Wide<Limb> v = Wide<Limb>{k == 0 ? Limb{2} : Limb{0}} - a.t[k] - borrow;
      u[k] = static_cast<Limb>(v);
      borrow = static_cast<Limb>(v >> kBits) & 1;
    }
    MultiplyLow(a.t, x, u, n2);
    Copy(x, a.t, n2);
  }
  // y = (r2 - r1) / o mod 2^s, into d.
  Subtract(d, r2, d, n2);
  MultiplyLow(a.t, d, x, n2);
  Copy(d, a.t, n2);
  d[n2 - 1] &= top_mask;
  // r = r1 + o y, of n1 + n2 limbs.
  Limb *r = a.t;
  Copy(r, acc, n1);
  Clear(r + n1, n2);
  for (int j = 0; j < n2; ++j) {
    Limb carry = AddMulRow(r + j, a.m, n1, d[j]);
    for (int k = j + n1; carry != 0 && k < n1 + n2; ++k) {
      r[k] = static_cast<Limb>(r[k] + carry);
      carry = r[k] < carry ? 1 : 0;
    }
  }
  StoreWords(result, r, n1 + n2 < S::kLimbs ? n1 + n2 : S::kLimbs);
  return true;
}

template <typename K, typename Limb = typename K::Limb>
void PowModLimbs(uint32_t bit_count, const uint32_t *modulus, const uint32_t *exponent,
                 const uint32_t *base, uint32_t *result) {
  using S = Sizes<Limb>;
  typename K::Context a;
  Limb table[TableOf<K>::kLimbs];
  Limb acc[S::kLimbs];
  CopyBase(base, a.t + S::kLimbs);
  const int64_t top = TopBit(exponent, bit_count);
  if (top < 0) {
    acc[0] = 1;
    StoreWords(result, acc, 1);
    return;
  }
  if constexpr (K::kSplitEvenModulus) {
    if (PowModEvenModulus<K>(a, acc, table, modulus, exponent, top, result)) return;
  }
  Prepare(a, modulus);
  EnterBase(a, table);
  Power<K>(a, acc, table, exponent, top);
  // Out of Montgomery form: the product with 1, without its products of zero
  // limbs, divides by B^n once more.
  if (a.reduction == Reduction::kMontgomery) K::Reduce(a, acc, acc, a.n);
  StoreWords(result, acc, a.n);
}

}  // namespace
}  // namespace quorlin_bignum

#endif
