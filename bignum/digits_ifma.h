// The IFMA candidate's Montgomery product in 52-bit digits, for its tests:
// r = x y / 2^(52 L) mod m, below 2m, for x and y below 2m and 4m below
// 2^(52 L), with k0 = -1/m mod 2^52. x, y, m and r have DigitLanes(L) digits
// (each below 2^52, zero from L on), x and m a zero digit before them; r may
// be x or y. Processors with AVX-512 IFMA only.
#ifndef QUORLIN_BIGNUM_DIGITS_IFMA_H
#define QUORLIN_BIGNUM_DIGITS_IFMA_H

#include <stdint.h>

namespace quorlin_bignum {

// Digits of each operand for L digits: L + 1 in whole registers of eight.
constexpr int DigitLanes(int digits) { return 8 * ((digits + 8) / 8); }

void MultiplyIfmaDigits(uint64_t *r, const uint64_t *x, const uint64_t *y, const uint64_t *m,
                        uint64_t k0, int digits);

}  // namespace quorlin_bignum

#endif
