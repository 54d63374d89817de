/* Modular exponentiation on 8192-bit numbers: result = base^exponent mod modulus.
 *
 * Numbers are 256 little-endian 32-bit words (1024 bytes), word 0 least
 * significant. The exponent is bits 0 to bit_count - 1 of an array of 32-bit
 * words, read from bit 0 upward; the caller provides ceil(bit_count / 32)
 * words. The base is copied once, first, through the block-move slot, so the
 * result may be the base's buffer; it must not overlap the modulus or the
 * exponent. A zero modulus gives base^exponent mod 2^8192; an exponent with no
 * set bit (bit_count 0 included) gives 1 whatever the modulus. */
#ifndef QUORLIN_BIGNUM_POWMOD_H
#define QUORLIN_BIGNUM_POWMOD_H

#include <stdint.h>

#include "frame/candidates.h"
#include "frame/dispatch.h"
#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kBigNumberWords = 256, kBigNumberBytes = 4 * kBigNumberWords };

/* The slot's default, PowModReference's results from arithmetic in
 * limbs trimmed to the modulus: Montgomery multiplication for an odd modulus
 * (from 48 limbs on, squares and products formed whole by Karatsuba's
 * steps, then reduced), division for an even one, products truncated to 8192 bits for a
 * zero one, and a sliding window over the exponent from its highest set bit.
 * All its storage is in its frame: under 15 KiB in the DLL, under 18 KiB
 * natively. */
void QUORLIN_STDCALL PowModScalar(uint32_t bit_count, const uint32_t *modulus,
                                  const uint32_t *exponent, const uint32_t *base, uint32_t *result);

#if QUORLIN_NATIVE_CANDIDATES
/* PowModScalar's results with MULX, ADCX and ADOX: Montgomery products and
 * squares row by row with two carry chains, Karatsuba's step from 64 limbs
 * on, then reduced row by row; an even modulus split into its odd part and
 * its power of two, the two results recombined. Stack under 18 KiB. */
void QUORLIN_STDCALL PowModAdx(uint32_t bit_count, const uint32_t *modulus,
                               const uint32_t *exponent, const uint32_t *base, uint32_t *result);

/* PowModScalar's results with AVX-512 IFMA: the powers of an odd modulus,
 * or of an even one's odd part, by Montgomery products in 52-bit digits,
 * eight to a register; everything else PowModAdx's, so it needs MULX and
 * ADX too. Stack under 25 KiB. */
void QUORLIN_STDCALL PowModIfma(uint32_t bit_count, const uint32_t *modulus,
                                const uint32_t *exponent, const uint32_t *base, uint32_t *result);
#endif

#if defined(__aarch64__)
/* PowModScalar's results on AArch64 in 64-bit limbs by MUL and UMULH, the
 * rows in inline assembly: Montgomery products two rows at a time,
 * Karatsuba's steps from 32 limbs on for products and from 64 for squares,
 * then reduced two rows at a time (four from 32 limbs on, in whole blocks of
 * four limbs); a window over sixteen powers; an even modulus split into its
 * odd part and its power of two, the two results recombined. Stack under
 * 25 KiB. */
void QUORLIN_STDCALL PowModMul64(uint32_t bit_count, const uint32_t *modulus,
                                 const uint32_t *exponent, const uint32_t *base, uint32_t *result);
#endif

/* The definition of the result, kept for testing and comparison: square and
 * multiply from the lowest exponent bit up, each product of full numbers
 * reduced one bit at a time over all 8224 bit positions below its top 255
 * words. Seconds per call at full size; never in a slot. */
void QUORLIN_STDCALL PowModReference(uint32_t bit_count, const uint32_t *modulus,
                                     const uint32_t *exponent, const uint32_t *base,
                                     uint32_t *result);

/* The one copy of the base, made first, through the block-move slot: whichever
 * move the table holds serves, and the result buffer may be the base's. */
static inline void CopyBase(const uint32_t *base, void *destination) {
  ((MoveRoutine)DispatchTable[kSlotMove])(base, destination, kBigNumberBytes);
}

/* PowModScalar's arithmetic in 32-bit limbs, the DLL's: natively the
 * candidate works in 64-bit limbs, and this lets the tests hold the DLL's
 * arithmetic against an oracle too. */
void PowModLimbs32(uint32_t bit_count, const uint32_t *modulus, const uint32_t *exponent,
                   const uint32_t *base, uint32_t *result);

#ifdef __cplusplus
}
#endif

#endif
