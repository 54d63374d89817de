// The exponentiation's benchmark inputs, the same natively and for the DLL
// under Wine: an odd modulus with its top bit set, a base below it and an
// odd exponent, each from its own fixed seed, at the modulus sizes below.
#ifndef QUORLIN_BENCH_POWMOD_INPUTS_H
#define QUORLIN_BENCH_POWMOD_INPUTS_H

#include <cstdint>
#include <random>
#include <vector>

#include "bignum/powmod.h"

namespace quorlin_bench {

const int64_t kModulusBits[] = {1024, 2048, 4096, 8192};
const int64_t kShortExponentBits = 17;

struct PowModInputs {
  std::vector<uint32_t> modulus, base, exponent;
};

// A number of exactly `bits` bits, odd.
inline std::vector<uint32_t> RandomOdd(int64_t bits, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> x(kBigNumberWords, 0);
  for (int64_t k = 0; k < (bits + 31) / 32; ++k) x[k] = static_cast<uint32_t>(random());
  if (bits % 32 != 0) x[(bits - 1) / 32] &= (uint32_t{1} << (bits % 32)) - 1;
  x[(bits - 1) / 32] |= uint32_t{1} << ((bits - 1) % 32);
  x[0] |= 1;
  return x;
}

inline PowModInputs MakePowModInputs(int64_t modulus_bits, int64_t exponent_bits) {
  return {RandomOdd(modulus_bits, 1), RandomOdd(modulus_bits - 1, 2), RandomOdd(exponent_bits, 3)};
}

}  // namespace quorlin_bench

#endif
