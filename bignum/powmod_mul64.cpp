// The exponentiation on AArch64 in 64-bit limbs: the driver is the scalar
// candidate's, the kernels are rows in GCC's inline assembly, two or four
// rows a turn over blocks of four limbs loaded and stored in pairs (LDP,
// STP), with each row's products summed in one ADCS chain and added to the
// limbs in another. Montgomery products are formed two rows a turn, split by
// Karatsuba's step from kMul64SplitLimbs limbs on; squares' cross products
// two rows a turn, then doubled with the squares of the limbs added, split
// from kMul64SquareSplitLimbs limbs on; both reduced two rows a turn,
// or four from kMul64FourRowLimbs limbs on. An even modulus is split into
// its odd part and its power of two by the driver, as on x86-64.
#if defined(__aarch64__)
#define QUORLIN_BIGNUM_ISA mul64
#include "bignum/powmod_driver.h"

namespace quorlin_bignum {

// limbs.h's Add and Subtract for this file's limbs, which Karatsuba's steps
// and the driver call: two limbs a turn by LDP, ADCS or SBCS and STP, the
// carry kept in the flag across the loop (SUB and CBNZ leave it). `start`
// clears what carries in (CMN sets C to 0, CMP to 1, "no borrow"), `step`
// is ADCS or SBCS and `out` reads what carries out.
// clang-format off
#define QUORLIN_MUL64_CHAIN(start, step, out)                                      \
  int64_t pairs = n >> 1;                                                          \
  uint64_t carry, a0, a1, b0, b1;                                                  \
  __asm__ volatile(                                                                \
      start " xzr, xzr\n\t"                                                        \
      "cbz %[pairs], 2f\n"                                                         \
      "1:\n\t"                                                                     \
      "ldp %[a0], %[a1], [%[a]], #16\n\t"                                          \
      "ldp %[b0], %[b1], [%[b]], #16\n\t"                                          \
      step " %[a0], %[a0], %[b0]\n\t"                                              \
      step " %[a1], %[a1], %[b1]\n\t"                                              \
      "stp %[a0], %[a1], [%[r]], #16\n\t"                                          \
      "sub %[pairs], %[pairs], #1\n\t"                                             \
      "cbnz %[pairs], 1b\n"                                                        \
      "2:\n\t"                                                                     \
      "tbz %w[n], #0, 3f\n\t"                                                      \
      "ldr %[a0], [%[a]]\n\t"                                                      \
      "ldr %[b0], [%[b]]\n\t"                                                      \
      step " %[a0], %[a0], %[b0]\n\t"                                              \
      "str %[a0], [%[r]]\n"                                                        \
      "3:\n\t"                                                                     \
      "cset %[carry], " out                                                        \
      : [carry] "=&r"(carry), [r] "+r"(r), [a] "+r"(a), [b] "+r"(b),               \
        [pairs] "+r"(pairs), [a0] "=&r"(a0), [a1] "=&r"(a1), [b0] "=&r"(b0),       \
        [b1] "=&r"(b1)                                                             \
      : [n] "r"(n)                                                                 \
      : "cc", "memory");                                                           \
  return carry
// clang-format on

template <>
inline uint64_t Add<uint64_t>(uint64_t *r, const uint64_t *a, const uint64_t *b, int n) {
  QUORLIN_MUL64_CHAIN("cmn", "adcs", "cs");
}

template <>
inline uint64_t Subtract<uint64_t>(uint64_t *r, const uint64_t *a, const uint64_t *b, int n) {
  QUORLIN_MUL64_CHAIN("cmp", "sbcs", "cc");  // gives the borrow
}
#undef QUORLIN_MUL64_CHAIN

namespace {

using Limb64 = uint64_t;
using Wide64 = unsigned __int128;

// Products split from this many limbs on (2048 bits), and their halves again
// while they are this long. Counted under emulation (instructions per
// exponentiation) with the assembly rows and additions below, 32 against
// 48: 24.16M against 24.25M at 2048 bits, 174.3M against 174.9M at 4096.
constexpr int kMul64SplitLimbs = 32;

// One row over a block of four limbs, AddMulRow64's and each of
// QUORLIN_ROWS4_FOUR's: r's four limbs in x6..x9 += the row's four limbs
// Q0..Q3 times B plus its carry limb C. The products' low halves go to
// x10..x13 and their high halves to x14 and x15 in turn, each read by the
// carry chain before it is written again (MUL and UMULH leave the flags);
// the chain ends in C, and the sums are added to r's limbs in a second.
// clang-format off
#define QUORLIN_ROWS4_ROW(B, C, Q0, Q1, Q2, Q3) \
  "mul x10, " Q0 ", " B "\n\t" \
  "umulh x14, " Q0 ", " B "\n\t" \
  "mul x11, " Q1 ", " B "\n\t" \
  "adds x10, x10, " C "\n\t" \
  "umulh x15, " Q1 ", " B "\n\t" \
  "adcs x11, x11, x14\n\t" \
  "mul x12, " Q2 ", " B "\n\t" \
  "umulh x14, " Q2 ", " B "\n\t" \
  "adcs x12, x12, x15\n\t" \
  "mul x13, " Q3 ", " B "\n\t" \
  "umulh x15, " Q3 ", " B "\n\t" \
  "adcs x13, x13, x14\n\t" \
  "adc " C ", x15, xzr\n\t" \
  "adds x6, x6, x10\n\t" \
  "adcs x7, x7, x11\n\t" \
  "adcs x8, x8, x12\n\t" \
  "adcs x9, x9, x13\n\t" \
  "cinc " C ", " C ", cs\n\t"
// clang-format on

// r[0..n) += a[0..n) b; returns the carry limb. Four limbs a turn, then
// two and one: each block's low halves and the high halves below them are
// summed in one carry chain, which ends in the block's top high half, and
// the sums are added to r in a second. The high half of a b is at most
// B - 2, so neither chain's last carry overflows its limb.
inline Limb64 AddMulRow64(Limb64 *r, const Limb64 *a, int n, Limb64 b) {
  Limb64 carry = 0;
  int64_t blocks = n >> 2;
  Limb64 a0, a1, h0, h1, r0, r1;
  if (blocks != 0) {
    // clang-format off
    __asm__ volatile(
        "1:\n\t"
        "ldp x4, x5, [%[a], #16]\n\t"
        "ldp x2, x3, [%[a]], #32\n\t"
        "ldp x6, x7, [%[r]]\n\t"
        "ldp x8, x9, [%[r], #16]\n\t"
        QUORLIN_ROWS4_ROW("%[b]", "%[carry]", "x2", "x3", "x4", "x5")
        "stp x8, x9, [%[r], #16]\n\t"
        "stp x6, x7, [%[r]], #32\n\t"
        "subs %[blocks], %[blocks], #1\n\t"
        "b.ne 1b"
        : [carry] "+r"(carry), [r] "+r"(r), [a] "+r"(a), [blocks] "+r"(blocks)
        : [b] "r"(b)
        : "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14",
          "x15", "cc", "memory");
    // clang-format on
  }
  if ((n & 2) != 0) {
    __asm__ volatile(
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
    __asm__ volatile(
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

// Four limbs of AddMulRows2: A0..A3 take a's next four limbs and BELOW
// holds the one below them. Row 0's sums go to l, row 1's to h, r's limbs
// are read into g; A3 is left holding the next block's limb below.
// clang-format off
#define QUORLIN_ROWS2_FOUR(A0, A1, A2, A3, BELOW) \
  "ldp %[" #A2 "], %[" #A3 "], [%[a], #16]\n\t" \
  "ldp %[" #A0 "], %[" #A1 "], [%[a]], #32\n\t" \
  "mul %[l0], %[" #A0 "], %[b0]\n\t" \
  "umulh %[h0], %[" #A0 "], %[b0]\n\t" \
  "mul %[l1], %[" #A1 "], %[b0]\n\t" \
  "umulh %[h1], %[" #A1 "], %[b0]\n\t" \
  "mul %[l2], %[" #A2 "], %[b0]\n\t" \
  "umulh %[h2], %[" #A2 "], %[b0]\n\t" \
  "mul %[l3], %[" #A3 "], %[b0]\n\t" \
  "umulh %[h3], %[" #A3 "], %[b0]\n\t" \
  "adds %[l0], %[l0], %[c0]\n\t" \
  "adcs %[l1], %[l1], %[h0]\n\t" \
  "adcs %[l2], %[l2], %[h1]\n\t" \
  "adcs %[l3], %[l3], %[h2]\n\t" \
  "adc %[c0], %[h3], xzr\n\t" \
  "mul %[h0], %[" #BELOW "], %[b1]\n\t" \
  "umulh %[g0], %[" #BELOW "], %[b1]\n\t" \
  "mul %[h1], %[" #A0 "], %[b1]\n\t" \
  "umulh %[g1], %[" #A0 "], %[b1]\n\t" \
  "mul %[h2], %[" #A1 "], %[b1]\n\t" \
  "umulh %[g2], %[" #A1 "], %[b1]\n\t" \
  "mul %[h3], %[" #A2 "], %[b1]\n\t" \
  "umulh %[g3], %[" #A2 "], %[b1]\n\t" \
  "adds %[h0], %[h0], %[c1]\n\t" \
  "adcs %[h1], %[h1], %[g0]\n\t" \
  "adcs %[h2], %[h2], %[g1]\n\t" \
  "adcs %[h3], %[h3], %[g2]\n\t" \
  "adc %[c1], %[g3], xzr\n\t" \
  "ldp %[g0], %[g1], [%[r]]\n\t" \
  "ldp %[g2], %[g3], [%[r], #16]\n\t" \
  "adds %[g0], %[g0], %[l0]\n\t" \
  "adcs %[g1], %[g1], %[l1]\n\t" \
  "adcs %[g2], %[g2], %[l2]\n\t" \
  "adcs %[g3], %[g3], %[l3]\n\t" \
  "cinc %[c0], %[c0], cs\n\t" \
  "adds %[g0], %[g0], %[h0]\n\t" \
  "adcs %[g1], %[g1], %[h1]\n\t" \
  "adcs %[g2], %[g2], %[h2]\n\t" \
  "adcs %[g3], %[g3], %[h3]\n\t" \
  "cinc %[c1], %[c1], cs\n\t" \
  "stp %[g2], %[g3], [%[r], #16]\n\t" \
  "stp %[g0], %[g1], [%[r]], #32\n\t"

// AddMulRows2's blocks of four limbs, two a turn so that the limb below
// passes between A3 and BELOW without a move; an odd block first. Shared
// with the reduction's pairs of rows.
#define QUORLIN_ROWS2_BLOCKS \
  "tbz %[blocks], #0, 2f\n\t" \
  QUORLIN_ROWS2_FOUR(x0, x1, x2, x3, below) \
  "mov %[below], %[x3]\n" \
  "2:\n\t" \
  "lsr %[blocks], %[blocks], #1\n\t" \
  "cbz %[blocks], 3f\n" \
  "1:\n\t" \
  QUORLIN_ROWS2_FOUR(x0, x1, x2, x3, below) \
  QUORLIN_ROWS2_FOUR(x0, x1, x2, below, x3) \
  "subs %[blocks], %[blocks], #1\n\t" \
  "b.ne 1b\n" \
  "3:\n\t"
// clang-format on

// AddMulRows2's last two limbs and last limb, on the same operands as
// QUORLIN_ROWS2_FOUR (x and g taken as they come, and the pointers advanced
// by the first only).
// clang-format off
#define QUORLIN_ROWS2_TWO \
  "ldp %[x0], %[x1], [%[a]], #16\n\t" \
  "mul %[l0], %[x0], %[b0]\n\t" \
  "umulh %[h0], %[x0], %[b0]\n\t" \
  "mul %[l1], %[x1], %[b0]\n\t" \
  "umulh %[h1], %[x1], %[b0]\n\t" \
  "adds %[l0], %[l0], %[c0]\n\t" \
  "adcs %[l1], %[l1], %[h0]\n\t" \
  "adc %[c0], %[h1], xzr\n\t" \
  "mul %[h0], %[below], %[b1]\n\t" \
  "umulh %[g0], %[below], %[b1]\n\t" \
  "mul %[h1], %[x0], %[b1]\n\t" \
  "umulh %[g1], %[x0], %[b1]\n\t" \
  "mov %[below], %[x1]\n\t" \
  "adds %[h0], %[h0], %[c1]\n\t" \
  "adcs %[h1], %[h1], %[g0]\n\t" \
  "adc %[c1], %[g1], xzr\n\t" \
  "ldp %[x0], %[x1], [%[r]]\n\t" \
  "adds %[x0], %[x0], %[l0]\n\t" \
  "adcs %[x1], %[x1], %[l1]\n\t" \
  "cinc %[c0], %[c0], cs\n\t" \
  "adds %[x0], %[x0], %[h0]\n\t" \
  "adcs %[x1], %[x1], %[h1]\n\t" \
  "cinc %[c1], %[c1], cs\n\t" \
  "stp %[x0], %[x1], [%[r]], #16\n\t"
#define QUORLIN_ROWS2_ONE \
  "ldr %[x0], [%[a]]\n\t" \
  "mul %[l0], %[x0], %[b0]\n\t" \
  "umulh %[h0], %[x0], %[b0]\n\t" \
  "adds %[l0], %[l0], %[c0]\n\t" \
  "cinc %[c0], %[h0], cs\n\t" \
  "mul %[h0], %[below], %[b1]\n\t" \
  "umulh %[g0], %[below], %[b1]\n\t" \
  "mov %[below], %[x0]\n\t" \
  "adds %[h0], %[h0], %[c1]\n\t" \
  "cinc %[c1], %[g0], cs\n\t" \
  "ldr %[x0], [%[r]]\n\t" \
  "adds %[x0], %[x0], %[l0]\n\t" \
  "cinc %[c0], %[c0], cs\n\t" \
  "adds %[x0], %[x0], %[h0]\n\t" \
  "cinc %[c1], %[c1], cs\n\t" \
  "str %[x0], [%[r]]\n\t"
// clang-format on

// Two rows at once: r[0..n) += a[0..n) (b0 + b1 B) + carry; returns the two
// limbs above r, low first. Row 0 (b0) is AddMulRow64's pair of chains; row 1
// (b1) is one limb up, so a block of four takes a's limb below the block (kept
// from the block before; 0 at the start) and three of its own, and a's top
// limb times b1 is left for the end. Each row's chains end in its own carry
// limb, which neither overflows: each row alone is an AddMulRow64 onto what
// is in r. n may be 0.
struct Carries2 {
  Limb64 low, high;
};

inline Carries2 AddMulRows2(Limb64 *r, const Limb64 *a, int n, Limb64 b0, Limb64 b1,
                            Limb64 carry = 0) {
  Limb64 c0 = carry, c1 = 0, below = 0;
  int64_t blocks = n >> 2;
  Limb64 x0, x1, x2, x3, l0, l1, l2, l3, h0, h1, h2, h3, g0, g1, g2, g3;
  if (blocks != 0) {
    __asm__ volatile(
        QUORLIN_ROWS2_BLOCKS
        : [c0] "+r"(c0), [c1] "+r"(c1), [below] "+r"(below), [r] "+r"(r), [a] "+r"(a),
          [blocks] "+r"(blocks), [x0] "=&r"(x0), [x1] "=&r"(x1), [x2] "=&r"(x2), [x3] "=&r"(x3),
          [l0] "=&r"(l0), [l1] "=&r"(l1), [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0),
          [h1] "=&r"(h1), [h2] "=&r"(h2), [h3] "=&r"(h3), [g0] "=&r"(g0), [g1] "=&r"(g1),
          [g2] "=&r"(g2), [g3] "=&r"(g3)
        : [b0] "r"(b0), [b1] "r"(b1)
        : "cc", "memory");
  }
  if ((n & 2) != 0) {
    __asm__ volatile(QUORLIN_ROWS2_TWO
                     : [c0] "+r"(c0), [c1] "+r"(c1), [below] "+r"(below), [r] "+r"(r), [a] "+r"(a),
                       [x0] "=&r"(x0), [x1] "=&r"(x1), [l0] "=&r"(l0), [l1] "=&r"(l1),
                       [h0] "=&r"(h0), [h1] "=&r"(h1), [g0] "=&r"(g0), [g1] "=&r"(g1)
                     : [b0] "r"(b0), [b1] "r"(b1)
                     : "cc", "memory");
  }
  if ((n & 1) != 0) {
    __asm__ volatile(QUORLIN_ROWS2_ONE
                     : [c0] "+r"(c0), [c1] "+r"(c1), [below] "+r"(below), [x0] "=&r"(x0),
                       [l0] "=&r"(l0), [h0] "=&r"(h0), [g0] "=&r"(g0)
                     : [r] "r"(r), [a] "r"(a), [b0] "r"(b0), [b1] "r"(b1)
                     : "cc", "memory");
  }
  // Row 1's last product, a[n - 1] b1, and both carries above r.
  const Wide64 top = Wide64{below} * b1 + c0 + c1;
  return {static_cast<Limb64>(top), static_cast<Limb64>(top >> 64)};
}

// One pair of the reduction's rows for n = 4 blocks: q0 and q1 as in
// Mul64Kernels::Reduce, then t[0..n) += m (q0 + q1 B) by AddMulRows2's
// loop, and its two limbs above t added to t[n..n+2) with the bit spilled
// from the pairs before; returns the bit spilled from this pair.
inline Limb64 ReducePair(Limb64 *t, const Limb64 *m, int64_t blocks, Limb64 m_inv, Limb64 spill) {
  Limb64 *r = t;
  const Limb64 *a = m;
  Limb64 b0, b1, c0, c1, below;
  Limb64 x0, x1, x2, x3, l0, l1, l2, l3, h0, h1, h2, h3, g0, g1, g2, g3;
  __asm__ volatile(
      "ldp %[x0], %[x1], [%[r]]\n\t"
      "ldp %[x2], %[x3], [%[a]]\n\t"
      "mul %[b0], %[x0], %[m_inv]\n\t"
      "mul %[l0], %[b0], %[x3]\n\t"
      "umulh %[h0], %[b0], %[x2]\n\t"
      "cmp %[x0], #0\n\t"
      "cinc %[x1], %[x1], ne\n\t"
      "add %[x1], %[x1], %[l0]\n\t"
      "add %[x1], %[x1], %[h0]\n\t"
      "mul %[b1], %[x1], %[m_inv]\n\t"
      "mov %[c0], #0\n\t"
      "mov %[c1], #0\n\t"
      "mov %[below], #0\n\t" QUORLIN_ROWS2_BLOCKS
      // Row 1's last product and the carries, into t[n..n+2) with the spill.
      "mul %[l0], %[below], %[b1]\n\t"
      "umulh %[h0], %[below], %[b1]\n\t"
      "adds %[l0], %[l0], %[c0]\n\t"
      "adc %[h0], %[h0], xzr\n\t"
      "adds %[l0], %[l0], %[c1]\n\t"
      "adc %[h0], %[h0], xzr\n\t"
      "ldp %[x0], %[x1], [%[r]]\n\t"
      "cmp %[spill], #1\n\t"
      "adcs %[x0], %[x0], %[l0]\n\t"
      "adcs %[x1], %[x1], %[h0]\n\t"
      "cset %[spill], cs\n\t"
      "stp %[x0], %[x1], [%[r]]"
      : [spill] "+r"(spill), [r] "+r"(r), [a] "+r"(a), [blocks] "+r"(blocks), [b0] "=&r"(b0),
        [b1] "=&r"(b1), [c0] "=&r"(c0), [c1] "=&r"(c1), [below] "=&r"(below), [x0] "=&r"(x0),
        [x1] "=&r"(x1), [x2] "=&r"(x2), [x3] "=&r"(x3), [l0] "=&r"(l0), [l1] "=&r"(l1),
        [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0), [h1] "=&r"(h1), [h2] "=&r"(h2),
        [h3] "=&r"(h3), [g0] "=&r"(g0), [g1] "=&r"(g1), [g2] "=&r"(g2), [g3] "=&r"(g3)
      : [m_inv] "r"(m_inv)
      : "cc", "memory");
  return spill;
}

// The reduction takes its rows four at a time from this many limbs on (2048
// bits) when they come in blocks of four, with the quotients and the rows'
// top limbs formed in assembly too. Counted under emulation (instructions
// per exponentiation, odd modulus) against the threes before them (from 64
// limbs on) and pairs: 23.56M against 24.06M at 2048 bits, 164.1M against
// 168.1M at 4096, 1.189G against 1.217G at 8192; from 16 limbs 3.687M
// against 3.678M at 1024.
constexpr int kMul64FourRowLimbs = 32;

// Four limbs of four rows, r[j..j+4) += a[j..j+4) b0 + a[j-1..j+3) b1 +
// a[j-2..j+2) b2 + a[j-3..j+1) b3 with each row's carry limb: A0..A3 take
// a's next four limbs, P1..P3 hold the three below them, and A3, A2 and A1
// are left holding the next block's.
// clang-format off
#define QUORLIN_ROWS4_FOUR(A0, A1, A2, A3, P1, P2, P3) \
  "ldp " A2 ", " A3 ", [%[a], #16]\n\t" \
  "ldp " A0 ", " A1 ", [%[a]], #32\n\t" \
  "ldp x6, x7, [%[r]]\n\t" \
  "ldp x8, x9, [%[r], #16]\n\t" \
  QUORLIN_ROWS4_ROW("%[b0]", "%[c0]", A0, A1, A2, A3) \
  QUORLIN_ROWS4_ROW("%[b1]", "%[c1]", P1, A0, A1, A2) \
  QUORLIN_ROWS4_ROW("%[b2]", "%[c2]", P2, P1, A0, A1) \
  QUORLIN_ROWS4_ROW("%[b3]", "%[c3]", P3, P2, P1, A0) \
  "stp x8, x9, [%[r], #16]\n\t" \
  "stp x6, x7, [%[r]], #32\n\t"
// clang-format on

// Four of the reduction's rows for n = 4 blocks: t[0..n) += m (q0 + q1 B +
// q2 B^2 + q3 B^3), two blocks a turn with the limbs below passed between
// registers (an odd block first); returns the rows' carry limbs and m's top
// three limbs, whose products with q1 to q3 above t[0..n) are left for the
// caller.
struct Rows4Ends {
  Limb64 c0, c1, c2, c3, top, below_top, third_top;
};

inline Rows4Ends AddMulRows4(Limb64 *t, const Limb64 *m, int64_t blocks, Limb64 b0, Limb64 b1,
                             Limb64 b2, Limb64 b3) {
  Limb64 *r = t;
  const Limb64 *a = m;
  Limb64 c0 = 0, c1 = 0, c2 = 0, c3 = 0, p1 = 0, p2 = 0, p3 = 0;
  // clang-format off
  __asm__ volatile(
      "tbz %[blocks], #0, 2f\n\t"
      QUORLIN_ROWS4_FOUR("x2", "x3", "x4", "x5", "%[p1]", "%[p2]", "%[p3]")
      "mov %[p1], x5\n\t"
      "mov %[p2], x4\n\t"
      "mov %[p3], x3\n"
      "2:\n\t"
      "lsr %[blocks], %[blocks], #1\n\t"
      "cbz %[blocks], 3f\n"
      "1:\n\t"
      QUORLIN_ROWS4_FOUR("x2", "x3", "x4", "x5", "%[p1]", "%[p2]", "%[p3]")
      QUORLIN_ROWS4_FOUR("x2", "%[p3]", "%[p2]", "%[p1]", "x5", "x4", "x3")
      "subs %[blocks], %[blocks], #1\n\t"
      "b.ne 1b\n"
      "3:"
      : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), [c3] "+r"(c3), [p1] "+r"(p1),
        [p2] "+r"(p2), [p3] "+r"(p3), [r] "+r"(r), [a] "+r"(a), [blocks] "+r"(blocks)
      : [b0] "r"(b0), [b1] "r"(b1), [b2] "r"(b2), [b3] "r"(b3)
      : "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15",
        "cc", "memory");
  // clang-format on
  return {c0, c1, c2, c3, p1, p2, p3};
}

// The four quotients of ReduceQuad: q_k clears limb k of t once rows 0 to
// k - 1 have been added, and only t's four low limbs, modulo B^4, of those
// sums are needed for it (u in x6..x9, m's four low limbs in x2..x5).
struct Quotients4 {
  Limb64 q0, q1, q2, q3;
};

inline Quotients4 ReduceQuotients4(const Limb64 *t, const Limb64 *m, Limb64 m_inv) {
  Limb64 q0, q1, q2, q3;
  // clang-format off
  __asm__(
      "ldp x6, x7, [%[t]]\n\t"
      "ldp x8, x9, [%[t], #16]\n\t"
      "ldp x2, x3, [%[m]]\n\t"
      "ldp x4, x5, [%[m], #16]\n\t"
      "mul %[q0], x6, %[m_inv]\n\t"
      // u += q0 m[0..4): low halves in one chain, high halves in another.
      "mul x10, x2, %[q0]\n\t"
      "umulh x11, x2, %[q0]\n\t"
      "mul x12, x3, %[q0]\n\t"
      "umulh x13, x3, %[q0]\n\t"
      "mul x14, x4, %[q0]\n\t"
      "umulh x15, x4, %[q0]\n\t"
      "adds x6, x6, x10\n\t"
      "mul x10, x5, %[q0]\n\t"
      "adcs x7, x7, x12\n\t"
      "adcs x8, x8, x14\n\t"
      "adc x9, x9, x10\n\t"
      "adds x7, x7, x11\n\t"
      "adcs x8, x8, x13\n\t"
      "adc x9, x9, x15\n\t"
      "mul %[q1], x7, %[m_inv]\n\t"
      // u += q1 m[0..3) B.
      "mul x10, x2, %[q1]\n\t"
      "umulh x11, x2, %[q1]\n\t"
      "mul x12, x3, %[q1]\n\t"
      "umulh x13, x3, %[q1]\n\t"
      "mul x14, x4, %[q1]\n\t"
      "adds x7, x7, x10\n\t"
      "adcs x8, x8, x12\n\t"
      "adc x9, x9, x14\n\t"
      "adds x8, x8, x11\n\t"
      "adc x9, x9, x13\n\t"
      "mul %[q2], x8, %[m_inv]\n\t"
      // u += q2 m[0..2) B^2.
      "mul x10, x2, %[q2]\n\t"
      "umulh x11, x2, %[q2]\n\t"
      "mul x12, x3, %[q2]\n\t"
      "adds x8, x8, x10\n\t"
      "adc x9, x9, x12\n\t"
      "add x9, x9, x11\n\t"
      "mul %[q3], x9, %[m_inv]"
      : [q0] "=&r"(q0), [q1] "=&r"(q1), [q2] "=&r"(q2), [q3] "=&r"(q3)
      : [t] "r"(t), [m] "r"(m), [m_inv] "r"(m_inv)
      : "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15",
        "cc", "memory");
  // clang-format on
  return {q0, q1, q2, q3};
}

// Four of the reduction's rows on t[0..n), n = 4 blocks, and their top
// limbs into t[n..n+4) with the bit spilled from the rows before; returns
// the bit spilled from these.
inline Limb64 ReduceQuad(Limb64 *t, const Limb64 *m, int n, Limb64 m_inv, Limb64 spill) {
  const Quotients4 q = ReduceQuotients4(t, m, m_inv);
  const Rows4Ends e = AddMulRows4(t, m, n / 4, q.q0, q.q1, q.q2, q.q3);
  // Above t[0..n): row k's products of m[n-k..n) with q_k, summed with the
  // rows' carry limbs (row 0's and row 1's in one: their sum with p1 q1
  // fits two limbs) into R1 to R3 of two, three and four limbs, each added
  // to t[n..n+4) in turn; the spill carries into the first.
  Limb64 *r = t + n;
  // clang-format off
  __asm__ volatile(
      "ldp x6, x7, [%[r]]\n\t"
      "ldp x8, x9, [%[r], #16]\n\t"
      "mul x10, %[p1], %[q1]\n\t"
      "umulh x11, %[p1], %[q1]\n\t"
      "adds x10, x10, %[c1]\n\t"
      "adc x11, x11, xzr\n\t"
      "adds x10, x10, %[c0]\n\t"
      "adc x11, x11, xzr\n\t"
      "mul x12, %[p2], %[q2]\n\t"
      "umulh x13, %[p2], %[q2]\n\t"
      "mul x2, %[p1], %[q2]\n\t"
      "umulh x14, %[p1], %[q2]\n\t"
      "adds x12, x12, %[c2]\n\t"
      "adcs x13, x13, x2\n\t"
      "adc x14, x14, xzr\n\t"
      "mul x2, %[p3], %[q3]\n\t"
      "umulh x15, %[p3], %[q3]\n\t"
      "mul x3, %[p2], %[q3]\n\t"
      "adds x2, x2, %[c3]\n\t"
      "adcs x3, x3, x15\n\t"
      "umulh x15, %[p2], %[q3]\n\t"
      "mul x4, %[p1], %[q3]\n\t"
      "adcs x4, x4, x15\n\t"
      "umulh x5, %[p1], %[q3]\n\t"
      "adc x5, x5, xzr\n\t"
      "cmp %[spill], #1\n\t"
      "adcs x6, x6, x10\n\t"
      "adcs x7, x7, x11\n\t"
      "adcs x8, x8, xzr\n\t"
      "adcs x9, x9, xzr\n\t"
      "cset %[spill], cs\n\t"
      "adds x6, x6, x12\n\t"
      "adcs x7, x7, x13\n\t"
      "adcs x8, x8, x14\n\t"
      "adcs x9, x9, xzr\n\t"
      "cinc %[spill], %[spill], cs\n\t"
      "adds x6, x6, x2\n\t"
      "adcs x7, x7, x3\n\t"
      "adcs x8, x8, x4\n\t"
      "adcs x9, x9, x5\n\t"
      "cinc %[spill], %[spill], cs\n\t"
      "stp x6, x7, [%[r]]\n\t"
      "stp x8, x9, [%[r], #16]"
      : [spill] "+r"(spill)
      : [r] "r"(r), [p1] "r"(e.top), [p2] "r"(e.below_top), [p3] "r"(e.third_top),
        [q1] "r"(q.q1), [q2] "r"(q.q2), [q3] "r"(q.q3), [c0] "r"(e.c0), [c1] "r"(e.c1),
        [c2] "r"(e.c2), [c3] "r"(e.c3)
      : "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15",
        "cc", "memory");
  // clang-format on
  return spill;
}

// The reduction's rows of t[0..2n) four at a time, n = 4 blocks; returns
// the bit spilled above t[0..2n). Kept out of line, where Reduce's pairs
// count as many instructions as before the fours came in (inlined, 7k more
// per exponentiation at 1024 bits).
__attribute__((noinline)) Limb64 ReduceInQuads(Limb64 *t, const Limb64 *m, int n, Limb64 m_inv) {
  Limb64 spill = 0;
  for (int i = 0; i < n; i += 4) spill = ReduceQuad(t + i, m, n, m_inv, spill);
  return spill;
}

// t[0..2n) = 2 t + the squares of x[0..n), for t below x^2 / 2 (the cross
// products): one carry chain doubles t, adding each limb to itself, and a
// second adds the squares; each chain's carry is kept between the steps of
// two limbs of x. No carry leaves the top. The assembly's only effect is in
// memory, hence volatile.
inline void AddDoubledToSquares(Limb64 *t, const Limb64 *x, int n) {
  Limb64 doubled = 0, added = 0;
  int64_t pairs = n >> 1;
  Limb64 t0, t1, t2, t3, x0, x1, h0, h1;
  if (pairs != 0) {
    __asm__ volatile(
        "1:\n\t"
        "ldp %[x0], %[x1], [%[x]], #16\n\t"
        "ldp %[t0], %[t1], [%[t]]\n\t"
        "ldp %[t2], %[t3], [%[t], #16]\n\t"
        "umulh %[h0], %[x0], %[x0]\n\t"
        "mul %[x0], %[x0], %[x0]\n\t"
        "umulh %[h1], %[x1], %[x1]\n\t"
        "mul %[x1], %[x1], %[x1]\n\t"
        "cmp %[doubled], #1\n\t"
        "adcs %[t0], %[t0], %[t0]\n\t"
        "adcs %[t1], %[t1], %[t1]\n\t"
        "adcs %[t2], %[t2], %[t2]\n\t"
        "adcs %[t3], %[t3], %[t3]\n\t"
        "cset %[doubled], cs\n\t"
        "cmp %[added], #1\n\t"
        "adcs %[t0], %[t0], %[x0]\n\t"
        "adcs %[t1], %[t1], %[h0]\n\t"
        "adcs %[t2], %[t2], %[x1]\n\t"
        "adcs %[t3], %[t3], %[h1]\n\t"
        "cset %[added], cs\n\t"
        "stp %[t2], %[t3], [%[t], #16]\n\t"
        "stp %[t0], %[t1], [%[t]], #32\n\t"
        "subs %[pairs], %[pairs], #1\n\t"
        "b.ne 1b"
        : [doubled] "+r"(doubled), [added] "+r"(added), [t] "+r"(t), [x] "+r"(x),
          [pairs] "+r"(pairs), [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3),
          [x0] "=&r"(x0), [x1] "=&r"(x1), [h0] "=&r"(h0), [h1] "=&r"(h1)
        :
        : "cc", "memory");
  }
  if ((n & 1) != 0) {
    __asm__ volatile(
        "ldr %[x0], [%[x]]\n\t"
        "ldp %[t0], %[t1], [%[t]]\n\t"
        "umulh %[h0], %[x0], %[x0]\n\t"
        "mul %[x0], %[x0], %[x0]\n\t"
        "cmp %[doubled], #1\n\t"
        "adcs %[t0], %[t0], %[t0]\n\t"
        "adc %[t1], %[t1], %[t1]\n\t"
        "cmp %[added], #1\n\t"
        "adcs %[t0], %[t0], %[x0]\n\t"
        "adc %[t1], %[t1], %[h0]\n\t"
        "stp %[t0], %[t1], [%[t]]"
        : [t0] "=&r"(t0), [t1] "=&r"(t1), [x0] "=&r"(x0), [h0] "=&r"(h0)
        : [doubled] "r"(doubled), [added] "r"(added), [t] "r"(t), [x] "r"(x)
        : "cc", "memory");
  }
}

// Rows i and i + 1 of a square's cross products, for x = &x[i] and t =
// &t[2i + 1]: x[i + 1] x[i] into t[0] alone, then both rows over
// x[i + 2..i + 2 + count) from t[1] on, their two limbs above stored at
// t[count + 1..count + 3) (limbs n + i and n + i + 1, not yet written).
inline void SquareRowPair(Limb64 *t, const Limb64 *x, int64_t count) {
  Limb64 *r = t;
  const Limb64 *a = x;
  int64_t blocks = count;
  Limb64 b0, b1, c0, c1, below, left;
  Limb64 x0, x1, x2, x3, l0, l1, l2, l3, h0, h1, h2, h3, g0, g1, g2, g3;
  // clang-format off
  __asm__ volatile(
      "ldp %[b0], %[b1], [%[a]], #16\n\t"
      "ldr %[x0], [%[r]]\n\t"
      "mul %[l0], %[b1], %[b0]\n\t"
      "umulh %[c0], %[b1], %[b0]\n\t"
      "adds %[x0], %[x0], %[l0]\n\t"
      "cinc %[c0], %[c0], cs\n\t"
      "str %[x0], [%[r]], #8\n\t"
      "mov %[c1], #0\n\t"
      "mov %[below], #0\n\t"
      "and %[left], %[blocks], #3\n\t"
      "lsr %[blocks], %[blocks], #2\n\t"
      "cbz %[blocks], 4f\n\t"
      QUORLIN_ROWS2_BLOCKS
      "4:\n\t"
      "tbz %[left], #1, 5f\n\t"
      QUORLIN_ROWS2_TWO
      "5:\n\t"
      "tbz %[left], #0, 6f\n\t"
      QUORLIN_ROWS2_ONE
      "add %[r], %[r], #8\n"
      "6:\n\t"
      "mul %[l0], %[below], %[b1]\n\t"
      "umulh %[h0], %[below], %[b1]\n\t"
      "adds %[l0], %[l0], %[c0]\n\t"
      "adc %[h0], %[h0], xzr\n\t"
      "adds %[l0], %[l0], %[c1]\n\t"
      "adc %[h0], %[h0], xzr\n\t"
      "stp %[l0], %[h0], [%[r]]"
      : [r] "+r"(r), [a] "+r"(a), [blocks] "+r"(blocks), [b0] "=&r"(b0), [b1] "=&r"(b1),
        [c0] "=&r"(c0), [c1] "=&r"(c1), [below] "=&r"(below), [left] "=&r"(left),
        [x0] "=&r"(x0), [x1] "=&r"(x1), [x2] "=&r"(x2), [x3] "=&r"(x3), [l0] "=&r"(l0),
        [l1] "=&r"(l1), [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0), [h1] "=&r"(h1),
        [h2] "=&r"(h2), [h3] "=&r"(h3), [g0] "=&r"(g0), [g1] "=&r"(g1), [g2] "=&r"(g2),
        [g3] "=&r"(g3)
      :
      : "cc", "memory");
  // clang-format on
}

// The rows below the Karatsuba split.
struct Rows64 {
  static constexpr int kSplitLimbs = kMul64SplitLimbs;

  // t[0..2n) = x y; t is neither.
  static void Multiply(Limb64 *t, const Limb64 *x, const Limb64 *y, int n) {
    Clear(t, n);
    int i = 0;
    for (; i + 1 < n; i += 2) {
      const Carries2 c = AddMulRows2(t + i, x, n, y[i], y[i + 1]);
      t[n + i] = c.low;
      t[n + i + 1] = c.high;
    }
    if (i < n) t[n + i] = AddMulRow64(t + i, x, n, y[i]);
  }

  // t[0..2n) = x^2: the products of different limbs once, two rows at a
  // time (row i ends where row i + 1 puts its carry), then doubled, with the
  // squares of the limbs added.
  static void Square(Limb64 *t, const Limb64 *x, int n) {
    Clear(t, n + 1);
    t[2 * n - 1] = 0;
    // Rows i and i + 1 together: row i's first product alone, then both
    // rows over x[i + 2..n).
    int i = 0;
    for (; i + 2 < n; i += 2) SquareRowPair(t + 2 * i + 1, x + i, n - 2 - i);
    if (i + 1 < n) t[n + i] = AddMulRow64(t + 2 * i + 1, x + i + 1, n - 1 - i, x[i]);
    AddDoubledToSquares(t, x, n);
  }
};

// Squares split from this many limbs on (4096 bits), and their halves again
// while they are this long: 64 limbs in three squares of 32 rows, 128 in
// nine. Counted under emulation (instructions per exponentiation), 64
// against squares split once from 96 (128 limbs into 64 in rows): 170.8M
// against 174.3M at 4096 bits, 1.257G against 1.278G at 8192; splitting 32
// limbs too costs 2.5% more at 2048 bits and 4096.
constexpr int kMul64SquareSplitLimbs = 64;

// Scratch for SquareSplit: 3h limbs for each split into halves of h limbs.
constexpr int SquareScratchLimbs(int n, int split) {
  return n < split ? 0 : 3 * ((n + 1) / 2) + SquareScratchLimbs((n + 1) / 2, split);
}

// t[0..2n) = x^2 by Karatsuba's steps down to the rows: limbs.h's Square,
// which splits once, splitting the halves again. scratch holds
// SquareScratchLimbs(n, kMul64SquareSplitLimbs) limbs.
void SquareSplit(Limb64 *t, const Limb64 *x, int n, Limb64 *scratch) {
  if (n < kMul64SquareSplitLimbs) {
    Rows64::Square(t, x, n);
    return;
  }
  const int h = (n + 1) / 2, k = n - h;
  Limb64 *d = scratch, *s = scratch + h, *deeper = scratch + 3 * h;
  HalvesDifference(d, x, h, k);
  SquareSplit(t, x, h, deeper);
  SquareSplit(t + 2 * h, x + h, k, deeper);
  SquareSplit(s, d, h, deeper);
  AddMiddle(t, s, h, k, true);
}

// The driver's arithmetic with room for Karatsuba's scratch at these splits.
struct Mul64Arithmetic : Arithmetic<Limb64> {
  static constexpr int kProductScratch =
      MultiplyScratchLimbs(Sizes<Limb64>::kLimbs, kMul64SplitLimbs);
  static constexpr int kSquareScratch =
      SquareScratchLimbs(Sizes<Limb64>::kLimbs, kMul64SquareSplitLimbs);
  Limb64 split_scratch[kProductScratch > kSquareScratch ? kProductScratch : kSquareScratch];
};

struct Mul64Kernels {
  using Limb = Limb64;
  using Context = Mul64Arithmetic;
  static constexpr bool kSplitEvenModulus = true;
  static constexpr bool kOwnPowers = true;
  // Sixteen full-size powers (16 KiB), a window of five bits at 8192 bits,
  // where Sizes' eight take four: counted under emulation with the reduction
  // in threes, 1.217G instructions against 1.256G per exponentiation.
  static constexpr int kTableLimbs = 16 * Sizes<Limb64>::kLimbs;

  // out = z / B^n mod m for z < m B^n of z_limbs limbs: row i adds the
  // multiple q m B^i that clears limb i, and its carry goes into limb i + n
  // with the one bit left over from the rows before. out may be z.
  static void Reduce(Arithmetic<Limb> &a, Limb *out, const Limb *z, int z_limbs) {
    const int n = a.n;
    Limb *t = a.t;
    if (z != t) Copy(t, z, z_limbs);
    Clear(t + z_limbs, 2 * n - z_limbs);
    Limb spill = 0;
    int i = 0;
    if (n % 4 == 0) {
      // From kMul64FourRowLimbs limbs on, fours; below, pairs.
      if (n >= kMul64FourRowLimbs) {
        spill = ReduceInQuads(t, a.m, n, a.m_inv);
        i = n;
      }
      for (; i < n; i += 2) spill = ReducePair(t + i, a.m, n / 4, a.m_inv, spill);
    }
    // Two rows at once: q1 clears limb i + 1 once q0 m has been added, and
    // only that limb of q0 m's sum is needed for it. Limb i plus q0 m's low
    // limb is 0 mod B, carrying 1 into limb i + 1 unless limb i is 0.
    for (; i + 1 < n; i += 2) {
      const Limb q0 = t[i] * a.m_inv;
      const Limb next = t[i + 1] + q0 * a.m[1] + static_cast<Limb>((Wide64{q0} * a.m[0]) >> 64) +
                        (t[i] != 0 ? 1 : 0);
      const Carries2 c = AddMulRows2(t + i, a.m, n, q0, next * a.m_inv);
      Wide64 s = Wide64{t[n + i]} + c.low + spill;
      t[n + i] = static_cast<Limb>(s);
      s = Wide64{t[n + i + 1]} + c.high + static_cast<Limb>(s >> 64);
      t[n + i + 1] = static_cast<Limb>(s);
      spill = static_cast<Limb>(s >> 64);
    }
    if (i < n) {
      const Limb carry = AddMulRow64(t + i, a.m, n, t[i] * a.m_inv);
      const Wide64 s = Wide64{t[n + i]} + carry + spill;
      t[n + i] = static_cast<Limb>(s);
      spill = static_cast<Limb>(s >> 64);
    }
    LeaveBelowModulus(a, out, t + n, spill);
  }

  // Exponentiate over the whole table. For an even modulus the driver keeps
  // the power of two's result in the table's last kept limbs; it waits in
  // the divisor's room, a.d, which nothing here uses once the base has been
  // entered, so that the odd part gets the window a whole table allows.
  static void Power(Arithmetic<Limb> &a, Limb *acc, Limb *table, const uint32_t *exponent,
                    int64_t top, int table_limbs) {
    static_assert(sizeof(a.d) / sizeof(a.d[0]) >= Sizes<Limb>::kLimbs,
                  "the divisor's room holds the power of two's result");
    const int kept = kTableLimbs - table_limbs;
    Copy(a.d, table + table_limbs, kept);
    Exponentiate<Mul64Kernels>(a, acc, table, exponent, top, kTableLimbs);
    Copy(table + table_limbs, a.d, kept);
  }

  static void Multiply(Arithmetic<Limb> &a, Limb *out, const Limb *x, const Limb *y) {
    // The driver's context is always this kernel set's own.
    Limb *scratch = static_cast<Mul64Arithmetic &>(a).split_scratch;
    if (x == y) {
      SquareSplit(a.t, x, a.n, scratch);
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
