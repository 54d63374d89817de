// The rows of the MULX candidate's products, squares and reductions: r += a b
// for one 64-bit limb b, with two carry chains in flight, CF for the high
// halves of the products and OF for the running sum; a square's last pass;
// and a whole reduction for moduli of whole eight-limb blocks. Only the
// exponentiation's MULX file calls them, after checking the processor; the
// tests and the benchmarks include this to reach them directly.
//
// Four products are formed before their sums, so that each sum finds its
// product ready, and the operands are addressed from two pointers that move
// by LEA: an index register in every load and store cost a fifth of a row of
// 16 limbs on Zen 5. Nothing between the first and the last product may
// touch CF or OF, so the loop counts blocks with LOOP and the tails are
// chosen by JRCXZ.
#ifndef QUORLIN_BIGNUM_ROWS_ADX_H
#define QUORLIN_BIGNUM_ROWS_ADX_H

#include <stdint.h>

namespace quorlin_bignum {
// Internal to each including file, as the driver is.
namespace {

// Four limbs at byte offsets i0..i3 from a and r: the products first, their
// low halves summed with the high halves before them on CF, then r's limbs
// on OF. c carries the last high half from block to block.
#define QUORLIN_ADX_FOUR(i0, i1, i2, i3) \
  "mulx " i0 "(%[a]), %[l0], %[h0]\n\t"  \
  "mulx " i1 "(%[a]), %[l1], %[h1]\n\t"  \
  "adcx %[c], %[l0]\n\t"                 \
  "mulx " i2 "(%[a]), %[l2], %[h2]\n\t"  \
  "adcx %[h0], %[l1]\n\t"                \
  "mulx " i3 "(%[a]), %[l3], %[c]\n\t"   \
  "adcx %[h1], %[l2]\n\t"                \
  "adcx %[h2], %[l3]\n\t"                \
  "adox " i0 "(%[r]), %[l0]\n\t"         \
  "adox " i1 "(%[r]), %[l1]\n\t"         \
  "adox " i2 "(%[r]), %[l2]\n\t"         \
  "adox " i3 "(%[r]), %[l3]\n\t"         \
  "mov %[l0], " i0 "(%[r])\n\t"          \
  "mov %[l1], " i1 "(%[r])\n\t"          \
  "mov %[l2], " i2 "(%[r])\n\t"          \
  "mov %[l3], " i3 "(%[r])\n\t"

// Eight limbs, then both pointers past them and RCX counted down. LOOP
// reaches back no further than 128 bytes, less than the block's length, so
// it jumps to a JMP that does.
#define QUORLIN_ADX_EIGHT_LOOP                                          \
  "1:\n\t" QUORLIN_ADX_FOUR("0", "8", "16", "24")                       \
      QUORLIN_ADX_FOUR("32", "40", "48", "56") "lea 64(%[a]), %[a]\n\t" \
                                               "lea 64(%[r]), %[r]\n\t" \
                                               "loop 8f\n\t"            \
                                               "jmp 2f\n"               \
                                               "8:\n\t"                 \
                                               "jmp 1b\n"               \
                                               "2:\n\t"

// The carry limb: the last high half and both chains' carries, which cannot
// overflow it (r + a b < B^(n+1)).
#define QUORLIN_ADX_CARRY_OUT \
  "mov $0, %k[l0]\n\t"        \
  "adcx %[l0], %[c]\n\t"      \
  "adox %[l0], %[c]"

#define QUORLIN_ADX_OPERANDS                                                                      \
  [l0] "=&r"(l0), [l1] "=&r"(l1), [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0), [h1] "=&r"(h1), \
      [h2] "=&r"(h2), [c] "=&r"(c), "+c"(blocks), [a] "+r"(a), [r] "+r"(r)

// r[0..n) += a[0..n) b for n a positive multiple of 8; returns the carry limb.
inline uint64_t AddMul1Eights(uint64_t *r, const uint64_t *a, int n, uint64_t b) {
  int64_t blocks = n / 8;
  uint64_t l0, l1, l2, l3, h0, h1, h2, c;
  __asm__("xor %k[c], %k[c]\n\t"  // and CF = OF = 0
          QUORLIN_ADX_EIGHT_LOOP QUORLIN_ADX_CARRY_OUT:QUORLIN_ADX_OPERANDS
          : "d"(b)
          : "cc", "memory");
  return c;
}

// r[0..n) += a[0..n) b for any n >= 0; returns the carry limb. Eight limbs
// per step, then four, two and one as n has them.
inline uint64_t AddMul1Any(uint64_t *r, const uint64_t *a, int n, uint64_t b) {
  int64_t blocks = n / 8;
  uint64_t l0, l1, l2, l3, h0, h1, h2, c;
  __asm__("xor %k[c], %k[c]\n\t"  // and CF = OF = 0
                                  // No block: on to the tails, further than JRCXZ reaches.
          "jrcxz 7f\n\t"
          "jmp 1f\n"
          "7:\n\t"
          "jmp 2f\n\t" QUORLIN_ADX_EIGHT_LOOP "mov %[four], %%ecx\n\t"
          "jrcxz 3f\n\t" QUORLIN_ADX_FOUR("0", "8", "16", "24") "lea 32(%[a]), %[a]\n\t"
                                                                "lea 32(%[r]), %[r]\n"
                                                                "3:\n\t"
                                                                "mov %[two], %%ecx\n\t"
                                                                "jrcxz 4f\n\t"
                                                                "mulx (%[a]), %[l0], %[h0]\n\t"
                                                                "mulx 8(%[a]), %[l1], %[h1]\n\t"
                                                                "adcx %[c], %[l0]\n\t"
                                                                "adcx %[h0], %[l1]\n\t"
                                                                "adox (%[r]), %[l0]\n\t"
                                                                "adox 8(%[r]), %[l1]\n\t"
                                                                "mov %[l0], (%[r])\n\t"
                                                                "mov %[l1], 8(%[r])\n\t"
                                                                "mov %[h1], %[c]\n\t"
                                                                "lea 16(%[a]), %[a]\n\t"
                                                                "lea 16(%[r]), %[r]\n"
                                                                "4:\n\t"
                                                                "mov %[one], %%ecx\n\t"
                                                                "jrcxz 5f\n\t"
                                                                "mulx (%[a]), %[l0], %[h0]\n\t"
                                                                "adcx %[c], %[l0]\n\t"
                                                                "adox (%[r]), %[l0]\n\t"
                                                                "mov %[l0], (%[r])\n\t"
                                                                "mov %[h0], %[c]\n"
                                                                "5:\n\t" QUORLIN_ADX_CARRY_OUT
:QUORLIN_ADX_OPERANDS
          : [four] "rm"(n & 4), [two] "rm"(n & 2), [one] "rm"(n & 1), "d"(b)
          : "cc", "memory");
  return c;
}

// Montgomery's reduction of t[0..2n) for n a positive multiple of 8, its
// rows in one piece of assembly: row i adds q m B^i, q = t[i] m_inv mod B,
// which clears limb i, and its carry goes into limb i + n with the one bit
// left over from the rows before; returns that bit at the end. Between rows
// the flags are free again: q, the carry and the pointers' way back use
// ordinary arithmetic, and the row count and the lengths are kept in memory,
// every register but the frame's being taken.
inline uint64_t ReduceEights(uint64_t *t, const uint64_t *m, int n, uint64_t m_inv) {
  int64_t rows = n;
  const int64_t row_blocks = n / 8, row_bytes = 8 * int64_t{n}, back = row_bytes - 8;
  const uint64_t *a = m;
  uint64_t *r = t;
  int64_t blocks = row_blocks;
  uint64_t l0, l1, l2, l3, h0, h1, h2, c, spill, q;
  __asm__("xor %k[spill], %k[spill]\n"
          "0:\n\t"
          "mov (%[r]), %%rdx\n\t"
          "imul %[m_inv], %%rdx\n\t"
          "mov %[row_blocks], %%rcx\n\t"
          "xor %k[c], %k[c]\n\t" QUORLIN_ADX_EIGHT_LOOP QUORLIN_ADX_CARRY_OUT "\n\t"
          // r is at limb i + n: add the carry and the spill there.
          "mov $0, %k[l1]\n\t"
          "add %[c], (%[r])\n\t"
          "adc $0, %k[l1]\n\t"
          "add %[spill], (%[r])\n\t"
          "adc $0, %k[l1]\n\t"
          "mov %[l1], %[spill]\n\t"
          "sub %[row_bytes], %[a]\n\t"
          "sub %[back], %[r]\n\t"
          "decq %[rows]\n\t"
          "jnz 0b"
          : QUORLIN_ADX_OPERANDS, [spill] "=&r"(spill), "=&d"(q), [rows] "+m"(rows)
          : [m_inv] "m"(m_inv), [row_blocks] "m"(row_blocks), [row_bytes] "m"(row_bytes),
            [back] "m"(back)
          : "cc", "memory");
  return spill;
}

// t[0..2n) = t[0..n) + x y for n a positive multiple of 8, t[n..2n) unread:
// row i adds x y[i] B^i and stores its carry in limb i + n, all rows in one
// piece of assembly as in ReduceEights.
inline void AddProductEights(uint64_t *t, const uint64_t *x, const uint64_t *y, int n) {
  int64_t rows = n;
  const int64_t row_blocks = n / 8, row_bytes = 8 * int64_t{n}, back = row_bytes - 8;
  const uint64_t *a = x;
  uint64_t *r = t;
  int64_t blocks = row_blocks;
  uint64_t l0, l1, l2, l3, h0, h1, h2, c, b;
  __asm__("0:\n\t"
          "mov (%[y]), %%rdx\n\t"
          "lea 8(%[y]), %[y]\n\t"
          "mov %[row_blocks], %%rcx\n\t"
          "xor %k[c], %k[c]\n\t" QUORLIN_ADX_EIGHT_LOOP QUORLIN_ADX_CARRY_OUT "\n\t"
          "mov %[c], (%[r])\n\t"
          "sub %[row_bytes], %[a]\n\t"
          "sub %[back], %[r]\n\t"
          "decq %[rows]\n\t"
          "jnz 0b"
          : QUORLIN_ADX_OPERANDS, "=&d"(b), [y] "+r"(y), [rows] "+m"(rows)
          : [row_blocks] "m"(row_blocks), [row_bytes] "m"(row_bytes), [back] "m"(back)
          : "cc", "memory");
}

#undef QUORLIN_ADX_OPERANDS
#undef QUORLIN_ADX_CARRY_OUT
#undef QUORLIN_ADX_EIGHT_LOOP
#undef QUORLIN_ADX_FOUR

// t[0..2n) = 2 t + x[0]^2 + x[1]^2 B^2 + ... + x[n-1]^2 B^(2n-2) for n >= 1,
// where the sum fits 2n limbs: the last step of a square whose products of
// different limbs t holds once. The doubling runs on CF, each limb added to
// itself, and the squares on OF.
inline void AddSquaresDoubled(uint64_t *t, const uint64_t *x, int n) {
  int64_t count = n;
  uint64_t low, high, square_low, square_high;
  __asm__ volatile("xor %k[low], %k[low]\n"  // CF = OF = 0
                   "1:\n\t"
                   "mov (%[x]), %%rdx\n\t"
                   "mulx %%rdx, %[square_low], %[square_high]\n\t"
                   "mov (%[t]), %[low]\n\t"
                   "mov 8(%[t]), %[high]\n\t"
                   "adcx %[low], %[low]\n\t"
                   "adcx %[high], %[high]\n\t"
                   "adox %[square_low], %[low]\n\t"
                   "adox %[square_high], %[high]\n\t"
                   "mov %[low], (%[t])\n\t"
                   "mov %[high], 8(%[t])\n\t"
                   "lea 8(%[x]), %[x]\n\t"
                   "lea 16(%[t]), %[t]\n\t"
                   "loop 1b"
                   : [low] "=&r"(low), [high] "=&r"(high), [square_low] "=&r"(square_low),
                     [square_high] "=&r"(square_high), "+c"(count), [x] "+r"(x), [t] "+r"(t)
                   :
                   : "rdx", "cc", "memory");
}

// r[0..n) += a[0..n) b; returns the carry limb. The products and the
// reductions of a modulus of whole blocks of eight limbs skip the tails.
inline uint64_t AddMul1(uint64_t *r, const uint64_t *a, int n, uint64_t b) {
  if (n > 0 && n % 8 == 0) return AddMul1Eights(r, a, n, b);
  return AddMul1Any(r, a, n, b);
}

}  // namespace
}  // namespace quorlin_bignum

#endif
