// Arithmetic on little-endian arrays of limbs (32 or 64 bits), the kernels
// of the exponentiation. Products are formed column by column, the running
// column sum in three limbs, so the inner loop reads its operands and writes
// nothing. That loop, nearly all of the work, is assembly on x86-64 and on
// i386, and so is the division's multiply-and-subtract: C cannot keep the
// carries in the flags. Other processors take the plain forms below them.
#ifndef QUORLIN_BIGNUM_LIMBS_H
#define QUORLIN_BIGNUM_LIMBS_H

#include <stdint.h>

#include "scalar/forms.h"

// The files that include this name their instruction set in
// QUORLIN_BIGNUM_ISA (the MULX candidate's file is compiled with BMI2 and
// ADX), and each set's copies of these templates get names of their own: the
// linker must not hand the MULX file's copies to the scalar candidate, which
// runs on any x86-64.
#ifndef QUORLIN_BIGNUM_ISA
#define QUORLIN_BIGNUM_ISA base
#endif

namespace quorlin_bignum {
inline namespace QUORLIN_BIGNUM_ISA {

template <typename Limb>
struct WideOf;
template <>
struct WideOf<uint32_t> {
  using Type = uint64_t;
};
#if defined(__SIZEOF_INT128__)
template <>
struct WideOf<uint64_t> {
  using Type = unsigned __int128;
};
#endif

// Twice the limb: wide enough for a limb product plus two limbs.
template <typename Limb>
using Wide = typename WideOf<Limb>::Type;

template <typename Limb>
constexpr int kLimbBits = 8 * sizeof(Limb);

// acc += x[0] y[0] + x[1] y[-1] + ... + x[count-1] y[1-count]: part of one
// column of a product, x running up while y runs down. acc is three limbs,
// least significant first, enough for any column of an 8192-bit product.
template <typename Limb>
inline void Dot(Limb *acc, const Limb *x, const Limb *y, int count) {
  constexpr int kBits = kLimbBits<Limb>;
  Limb a0 = acc[0], a1 = acc[1], a2 = acc[2];
  for (int k = 0; k < count; ++k) {
    const Wide<Limb> p = Wide<Limb>{x[k]} * y[-k];
    Wide<Limb> s = Wide<Limb>{a0} + static_cast<Limb>(p);
    a0 = static_cast<Limb>(s);
    s = Wide<Limb>{a1} + static_cast<Limb>(p >> kBits) + (s >> kBits);
    a1 = static_cast<Limb>(s);
    a2 += static_cast<Limb>(s >> kBits);
  }
  acc[0] = a0;
  acc[1] = a1;
  acc[2] = a2;
}

#if QUORLIN_X86_64_FORMS
#define QUORLIN_DOT_STEP(x, y) \
  "mov " x                     \
  "(%[x]), %%rax\n\t"          \
  "mulq " y                    \
  "(%[y])\n\t"                 \
  "add %%rax, %[a0]\n\t"       \
  "adc %%rdx, %[a1]\n\t"       \
  "adc $0, %[a2]\n\t"

// Up to three single products, then four per step, the column in three
// registers throughout.
template <>
inline void Dot<uint64_t>(uint64_t *acc, const uint64_t *x, const uint64_t *y, int count) {
  uint64_t a0 = acc[0], a1 = acc[1], a2 = acc[2];
  int64_t single = count & 3, blocks = count >> 2;
  __asm__(
      "test %[single], %[single]\n\t"
      "jz 2f\n"
      "1:\n\t" QUORLIN_DOT_STEP("", "")
      "add $8, %[x]\n\t"
      "sub $8, %[y]\n\t"
      "dec %[single]\n\t"
      "jnz 1b\n"
      "2:\n\t"
      "test %[blocks], %[blocks]\n\t"
      "jz 4f\n"
      "3:\n\t" QUORLIN_DOT_STEP("", "") QUORLIN_DOT_STEP("8", "-8")
          QUORLIN_DOT_STEP("16", "-16") QUORLIN_DOT_STEP("24", "-24")
      "add $32, %[x]\n\t"
      "sub $32, %[y]\n\t"
      "dec %[blocks]\n\t"
      "jnz 3b\n"
      "4:"
      : [a0] "+r"(a0), [a1] "+r"(a1), [a2] "+r"(a2), [x] "+r"(x), [y] "+r"(y),
        [single] "+r"(single), [blocks] "+r"(blocks)
      :
      : "rax", "rdx", "cc", "memory");
  acc[0] = a0;
  acc[1] = a1;
  acc[2] = a2;
}
#undef QUORLIN_DOT_STEP

#endif

#if QUORLIN_I386_FORMS
#define QUORLIN_DOT_STEP(x, y) \
  "mov " x                     \
  "(%%esi), %%eax\n\t"         \
  "mull " y                    \
  "(%%edi)\n\t"                \
  "add %%eax, %%ebx\n\t"       \
  "adc %%edx, %%ebp\n\t"       \
  "adc $0, %%ecx\n\t"

// The column in EBX, EBP and ECX: with EAX and EDX taken by each product
// and two pointers, no register is left for a count, so the loop ends at an
// address kept on the stack. EBP is saved and restored here, whether or not
// the compiler keeps its frame in it.
template <>
inline void Dot<uint32_t>(uint32_t *acc, const uint32_t *x, const uint32_t *y, int count) {
  __asm__ volatile(
      "push %%ebp\n\t"
      "push %%ebx\n\t"
      "lea (%%esi,%%ecx,4), %%eax\n\t"
      "push %%eax\n\t"
      "mov 4(%%ebx), %%ebp\n\t"
      "mov 8(%%ebx), %%ecx\n\t"
      "mov (%%ebx), %%ebx\n"
      "1:\n\t"
      "mov (%%esp), %%eax\n\t"
      "sub %%esi, %%eax\n\t"
      "test $12, %%eax\n\t"
      "jz 2f\n\t" QUORLIN_DOT_STEP("", "")
      "add $4, %%esi\n\t"
      "sub $4, %%edi\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "cmp (%%esp), %%esi\n\t"
      "jae 4f\n"
      "3:\n\t" QUORLIN_DOT_STEP("", "") QUORLIN_DOT_STEP("4", "-4")
          QUORLIN_DOT_STEP("8", "-8") QUORLIN_DOT_STEP("12", "-12")
      "add $16, %%esi\n\t"
      "sub $16, %%edi\n\t"
      "cmp (%%esp), %%esi\n\t"
      "jb 3b\n"
      "4:\n\t"
      "pop %%eax\n\t"
      "pop %%eax\n\t"
      "mov %%ebx, (%%eax)\n\t"
      "mov %%ebp, 4(%%eax)\n\t"
      "mov %%ecx, 8(%%eax)\n\t"
      "mov %%eax, %%ebx\n\t"
      "pop %%ebp"
      : "+S"(x), "+D"(y), "+c"(count)
      : "b"(acc)
      : "eax", "edx", "cc", "memory");
}
#undef QUORLIN_DOT_STEP
#endif

// acc += x y, for single products beside the column loops.
template <typename Limb>
inline void MultiplyAdd(Limb *acc, Limb x, Limb y) {
  constexpr int kBits = kLimbBits<Limb>;
  const Wide<Limb> p = Wide<Limb>{x} * y;
  Wide<Limb> s = Wide<Limb>{acc[0]} + static_cast<Limb>(p);
  acc[0] = static_cast<Limb>(s);
  s = Wide<Limb>{acc[1]} + static_cast<Limb>(p >> kBits) + (s >> kBits);
  acc[1] = static_cast<Limb>(s);
  acc[2] += static_cast<Limb>(s >> kBits);
}

// r[0..n) -= a[0..n) b; returns the borrow limb.
template <typename Limb>
inline Limb SubMul1(Limb *r, const Limb *a, int n, Limb b) {
  Limb borrow = 0;
  for (int i = 0; i < n; ++i) {
    // a b + borrow < B (B - 1) + B, so its high limb takes the extra one
    // without overflow: when it is B - 1 the low limb is 0.
    const Wide<Limb> p = Wide<Limb>{a[i]} * b + borrow;
    const Limb low = static_cast<Limb>(p);
    borrow = static_cast<Limb>(p >> kLimbBits<Limb>);
    borrow += r[i] < low ? 1 : 0;
    r[i] -= low;
  }
  return borrow;
}

#if QUORLIN_X86_64_FORMS
// An odd first limb alone, then two per step; each product's high limb and
// the two carries out of its low limb make the next borrow.
template <>
inline uint64_t SubMul1<uint64_t>(uint64_t *r, const uint64_t *a, int n, uint64_t b) {
  if (n <= 0) return 0;
  uint64_t borrow, t;
  int64_t count = n;
  __asm__(
      "xor %k[borrow], %k[borrow]\n\t"
      "test $1, %[count]\n\t"
      "jz 2f\n\t"
      "mov (%[a]), %%rax\n\t"
      "mul %[b]\n\t"
      "sub %%rax, (%[r])\n\t"
      "adc $0, %%rdx\n\t"
      "mov %%rdx, %[borrow]\n\t"
      "lea 8(%[a]), %[a]\n\t"
      "lea 8(%[r]), %[r]\n\t"
      "dec %[count]\n\t"
      "jz 3f\n"
      "2:\n\t"
      "lea (%[a],%[count],8), %[a]\n\t"
      "lea (%[r],%[count],8), %[r]\n\t"
      "neg %[count]\n"
      "1:\n\t"
      "mov (%[a],%[count],8), %%rax\n\t"
      "mul %[b]\n\t"
      "add %[borrow], %%rax\n\t"
      "adc $0, %%rdx\n\t"
      "sub %%rax, (%[r],%[count],8)\n\t"
      "adc $0, %%rdx\n\t"
      "mov %%rdx, %[t]\n\t"
      "mov 8(%[a],%[count],8), %%rax\n\t"
      "mul %[b]\n\t"
      "add %[t], %%rax\n\t"
      "adc $0, %%rdx\n\t"
      "sub %%rax, 8(%[r],%[count],8)\n\t"
      "adc $0, %%rdx\n\t"
      "mov %%rdx, %[borrow]\n\t"
      "add $2, %[count]\n\t"
      "jnz 1b\n"
      "3:"
      : [borrow] "=&r"(borrow), [t] "=&r"(t), [a] "+r"(a), [r] "+r"(r), [count] "+r"(count)
      : [b] "r"(b)
      : "rax", "rdx", "cc", "memory");
  return borrow;
}
#endif

#if QUORLIN_I386_FORMS
// One limb per step, b in EBX and the borrow in EBP, saved and restored as
// in Dot.
template <>
inline uint32_t SubMul1<uint32_t>(uint32_t *r, const uint32_t *a, int n, uint32_t b) {
  if (n <= 0) return 0;
  uint32_t borrow = b;
  __asm__ volatile(
      "push %%ebp\n\t"
      "push %%ebx\n\t"
      "mov %%eax, %%ebx\n\t"
      "xor %%ebp, %%ebp\n"
      "1:\n\t"
      "mov (%%esi), %%eax\n\t"
      "mul %%ebx\n\t"
      "add %%ebp, %%eax\n\t"
      "adc $0, %%edx\n\t"
      "sub %%eax, (%%edi)\n\t"
      "adc $0, %%edx\n\t"
      "mov %%edx, %%ebp\n\t"
      "add $4, %%esi\n\t"
      "add $4, %%edi\n\t"
      "dec %%ecx\n\t"
      "jnz 1b\n\t"
      "mov %%ebp, %%eax\n\t"
      "pop %%ebx\n\t"
      "pop %%ebp"
      : "+a"(borrow), "+S"(a), "+D"(r), "+c"(n)
      :
      : "edx", "cc", "memory");
  return borrow;
}
#endif

// r = a + b over n limbs; returns the carry. r may be a or b.
template <typename Limb>
inline Limb Add(Limb *r, const Limb *a, const Limb *b, int n) {
  Limb carry = 0;
  for (int i = 0; i < n; ++i) {
    const Wide<Limb> s = Wide<Limb>{a[i]} + b[i] + carry;
    r[i] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> kLimbBits<Limb>);
  }
  return carry;
}

// r = a - b over n limbs; returns the borrow. r may be a or b.
template <typename Limb>
inline Limb Subtract(Limb *r, const Limb *a, const Limb *b, int n) {
  Limb borrow = 0;
  for (int i = 0; i < n; ++i) {
    const Wide<Limb> d = Wide<Limb>{a[i]} - b[i] - borrow;
    r[i] = static_cast<Limb>(d);
    borrow = static_cast<Limb>(d >> kLimbBits<Limb>) & 1;
  }
  return borrow;
}

// -1, 0 or 1 as a is below, equal to or above b.
template <typename Limb>
inline int Compare(const Limb *a, const Limb *b, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Moves the column's carry down: acc becomes acc / B.
template <typename Limb>
inline void NextColumn(Limb *acc) {
  acc[0] = acc[1];
  acc[1] = acc[2];
  acc[2] = 0;
}

// acc += column i of x y, both n limbs: every x[j] y[i-j].
template <typename Limb>
inline void ProductColumn(Limb *acc, const Limb *x, const Limb *y, int i, int n) {
  const int low = i < n ? 0 : i - n + 1, high = i < n ? i : n - 1;
  Dot(acc, x + low, y + i - low, high - low + 1);
}

// acc += column i of x^2: each product of two different limbs once, doubled,
// and the square of limb i / 2 when i is even; about half the products.
template <typename Limb>
inline void SquareColumn(Limb *acc, const Limb *x, int i, int n) {
  constexpr int kBits = kLimbBits<Limb>;
  const int low = i < n ? 0 : i - n + 1;
  Limb half[3] = {0, 0, 0};
  Dot(half, x + low, x + i - low, (i + 1) / 2 - low);
  // Twice half fits three limbs: half is at most n/2 products.
  const Limb twice[3] = {static_cast<Limb>(half[0] << 1),
                         static_cast<Limb>((half[1] << 1) | (half[0] >> (kBits - 1))),
                         static_cast<Limb>((half[2] << 1) | (half[1] >> (kBits - 1)))};
  Limb carry = 0;
  for (int k = 0; k < 3; ++k) {
    const Wide<Limb> s = Wide<Limb>{acc[k]} + twice[k] + carry;
    acc[k] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> kBits);
  }
  if (i % 2 == 0) MultiplyAdd(acc, x[i / 2], x[i / 2]);
}

// acc += column i of x y, or of x^2 when y is x.
template <typename Limb>
inline void Column(Limb *acc, const Limb *x, const Limb *y, int i, int n) {
  if (x == y) {
    SquareColumn(acc, x, i, n);
  } else {
    ProductColumn(acc, x, y, i, n);
  }
}

// t[0..2n) = x y, column by column; y may be x. t is neither.
template <typename Limb>
inline void MultiplySchoolbook(Limb *t, const Limb *x, const Limb *y, int n) {
  Limb acc[3] = {0, 0, 0};
  for (int i = 0; i < 2 * n - 1; ++i) {
    Column(acc, x, y, i, n);
    t[i] = acc[0];
    NextColumn(acc);
  }
  t[2 * n - 1] = acc[0];
}

// t[0..n) = x y mod B^n: the low n columns only.
template <typename Limb>
inline void MultiplyLow(Limb *t, const Limb *x, const Limb *y, int n) {
  Limb acc[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    Column(acc, x, y, i, n);
    t[i] = acc[0];
    NextColumn(acc);
  }
}

// t[0..2n) = x^2 in two passes: each product of two different limbs once,
// column by column, then the sum doubled and the squares of the limbs added.
// The columns need no doubling of their own, which costs SquareColumn about
// a quarter of its time.
template <typename Limb>
inline void SquareSchoolbook(Limb *t, const Limb *x, int n) {
  constexpr int kBits = kLimbBits<Limb>;
  Limb acc[3] = {0, 0, 0};
  t[0] = 0;
  for (int i = 1; i < 2 * n - 1; ++i) {
    const int low = i < n ? 0 : i - n + 1;
    Dot(acc, x + low, x + i - low, (i + 1) / 2 - low);
    t[i] = acc[0];
    NextColumn(acc);
  }
  t[2 * n - 1] = acc[0];
  // The cross products are below x^2 / 2, so twice them fits 2n limbs, and
  // so does the sum with the squares: no carry leaves the top.
  Limb shifted_out = 0, carry = 0;
  for (int k = 0; k < n; ++k) {
    const Wide<Limb> square = Wide<Limb>{x[k]} * x[k];
    const Limb low = t[2 * k], high = t[2 * k + 1];
    Wide<Limb> s =
        Wide<Limb>{static_cast<Limb>((low << 1) | shifted_out)} + static_cast<Limb>(square) + carry;
    t[2 * k] = static_cast<Limb>(s);
    s = Wide<Limb>{static_cast<Limb>((high << 1) | (low >> (kBits - 1)))} +
        static_cast<Limb>(square >> kBits) + (s >> kBits);
    t[2 * k + 1] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> kBits);
    shifted_out = high >> (kBits - 1);
  }
}

// From this many limbs on, Square splits its operand in two, once, and
// Multiply its operands, again and again while the halves are this long: a
// second split pays for products but not for squares, whose schoolbook form
// already skips half the products.
constexpr int kSplitLimbs = 48;

// The products below the split: the column loops, for both limb widths.
struct Schoolbook {
  static constexpr int kSplitLimbs = quorlin_bignum::kSplitLimbs;
  template <typename Limb>
  static void Multiply(Limb *t, const Limb *x, const Limb *y, int n) {
    MultiplySchoolbook(t, x, y, n);
  }
  template <typename Limb>
  static void Square(Limb *t, const Limb *x, int n) {
    SquareSchoolbook(t, x, n);
  }
};

// Limbs of scratch Multiply needs for n limbs, split from `split` limbs on:
// 2h for each split into halves of h limbs and below it what the halves need.
constexpr int MultiplyScratchLimbs(int n, int split = kSplitLimbs) {
  return n < split ? 0 : 2 * ((n + 1) / 2) + MultiplyScratchLimbs((n + 1) / 2, split);
}

// Limbs of scratch Square and Multiply need for n limbs: 3h for Square.
constexpr int SplitScratchLimbs(int n, int split = kSplitLimbs) {
  const int square = n < split ? 0 : 3 * ((n + 1) / 2), product = MultiplyScratchLimbs(n, split);
  return square > product ? square : product;
}

// d[0..h) = |x0 - x1| for the halves x0 = x[0..h) and x1 = x[h..h+k), k <= h;
// true when x1 is the larger.
template <typename Limb>
inline bool HalvesDifference(Limb *d, const Limb *x, int h, int k) {
  // The difference modulo B^h, negated when it borrowed.
  Limb borrow = Subtract(d, x, x + h, k);
  for (int i = k; i < h; ++i) {
    d[i] = static_cast<Limb>(x[i] - borrow);
    borrow = x[i] < borrow ? 1 : 0;
  }
  if (borrow == 0) return false;
  Limb carry = 1;
  for (int i = 0; i < h; ++i) {
    d[i] = static_cast<Limb>(~d[i] + carry);
    carry = d[i] < carry ? 1 : 0;
  }
  return true;
}

// The last step of a Karatsuba product t[0..2n) = x y, n = h + k: t holds
// x0 y0 in limbs [0, 2h) and x1 y1 in [2h, 2n), and s[0..2h) the product of
// the halves' differences, |x0 - x1| |y0 - y1|, negative when `subtract`. The
// middle term x0 y1 + x1 y0 = x0 y0 + x1 y1 - (x0 - x1)(y0 - y1) is formed in
// s and added to t from limb h.
template <typename Limb>
inline void AddMiddle(Limb *t, Limb *s, int h, int k, bool subtract) {
  // The middle term is below 2 B^2h: 2h limbs and a top limb of 0 or 1, in
  // which the carries and the borrow cancel modulo B.
  Limb top = subtract ? static_cast<Limb>(0 - Subtract(s, t, s, 2 * h)) : Add(s, s, t, 2 * h);
  Limb carry = Add(s, s, t + 2 * h, 2 * k);
  for (int i = 2 * k; i < 2 * h; ++i) {
    s[i] = static_cast<Limb>(s[i] + carry);
    carry = s[i] < carry ? 1 : 0;
  }
  top = static_cast<Limb>(top + carry);
  // t += s B^h; the whole is x y < B^2n, so the carry stops inside t.
  carry = static_cast<Limb>(Add(t + h, t + h, s, 2 * h) + top);
  for (int i = 3 * h; i < 2 * (h + k) && carry != 0; ++i) {
    t[i] = static_cast<Limb>(t[i] + carry);
    carry = t[i] < carry ? 1 : 0;
  }
}

// t[0..2n) = x^2. From kSplitLimbs limbs on, one Karatsuba step: with
// x = x1 B^h + x0, x^2 = x1^2 B^2h + x0^2 + (x0^2 + x1^2 - (x0 - x1)^2) B^h,
// three squares of half the size. scratch holds SplitScratchLimbs(n) limbs.
template <typename Limb, typename Base = Schoolbook>
inline void Square(Limb *t, const Limb *x, int n, Limb *scratch) {
  if (n < Base::kSplitLimbs) {
    Base::Square(t, x, n);
    return;
  }
  const int h = (n + 1) / 2, k = n - h;  // x0 has h limbs, x1 k <= h
  Limb *d = scratch, *s = scratch + h;
  HalvesDifference(d, x, h, k);
  Base::Square(t, x, h);
  Base::Square(t + 2 * h, x + h, k);
  Base::Square(s, d, h);
  AddMiddle(t, s, h, k, true);
}

// t[0..2n) = x y (for x^2, Square is faster). From kSplitLimbs limbs on,
// Karatsuba's step: three products of half the size, as Square does. The
// halves' differences are kept in t until the products of the halves
// overwrite them; scratch holds MultiplyScratchLimbs(n) limbs.
template <typename Limb, typename Base = Schoolbook>
inline void Multiply(Limb *t, const Limb *x, const Limb *y, int n, Limb *scratch) {
  if (n < Base::kSplitLimbs) {
    Base::Multiply(t, x, y, n);
    return;
  }
  const int h = (n + 1) / 2, k = n - h;
  Limb *dx = t, *dy = t + h, *s = scratch, *deeper = scratch + 2 * h;
  const bool opposite = HalvesDifference(dx, x, h, k) != HalvesDifference(dy, y, h, k);
  Multiply<Limb, Base>(s, dx, dy, h, deeper);
  Multiply<Limb, Base>(t, x, y, h, deeper);
  Multiply<Limb, Base>(t + 2 * h, x + h, y + h, k, deeper);
  // (x0 - x1)(y0 - y1) is negative when the differences have opposite signs.
  AddMiddle(t, s, h, k, !opposite);
}

}  // namespace QUORLIN_BIGNUM_ISA
}  // namespace quorlin_bignum

#endif
