// The constants of folding the two-lane CRC's pair message by carry-less
// multiplication, computed by the compiler: x^k mod P and Barrett's quotient
// for P = 0x04C11DB7. Shared by the x86 folds (pair_fold.h) and AArch64's
// (pair_fold_pmull.h); constant expressions only, with internal linkage.
#ifndef QUORLIN_CHECKSUM_FOLD_CONSTANTS_H
#define QUORLIN_CHECKSUM_FOLD_CONSTANTS_H

#include <stdint.h>

namespace quorlin_crc {
namespace {

constexpr uint64_t kFullPolynomial = 0x104C11DB7;  // with its x^32 term

// x^k mod P.
constexpr uint64_t PowerOfX(int k) {
  uint64_t r = 1;
  for (int i = 0; i < k; ++i) {
    r <<= 1;
    if ((r >> 32) != 0) r ^= kFullPolynomial;
  }
  return r;
}

// floor(x^64 / P), the Barrett constant (33 bits).
constexpr uint64_t BarrettQuotient() {
  uint64_t remainder = 0, quotient = 0;
  for (int bit = 64; bit >= 0; --bit) {
    remainder = (remainder << 1) | (bit == 64 ? 1 : 0);
    if ((remainder >> 32) != 0) {
      remainder ^= kFullPolynomial;
      quotient |= uint64_t{1} << bit;
    }
  }
  return quotient;
}
static_assert(BarrettQuotient() == 0x104D101DF, "Barrett constant of 0x04C11DB7");

// Computed by the compiler, whatever the optimisation.
template <int k>
constexpr uint64_t kXTo = PowerOfX(k);

}  // namespace
}  // namespace quorlin_crc

#endif
