// The exponentiation on processors with AVX-512 IFMA, MULX and ADX: for now
// the MULX candidate's, until the 52-bit digit kernels take its place.
#include "bignum/powmod.h"

extern "C" void QUORLIN_STDCALL PowModIfma(uint32_t bit_count, const uint32_t *modulus,
                                           const uint32_t *exponent, const uint32_t *base,
                                           uint32_t *result) {
  PowModAdx(bit_count, modulus, exponent, base, result);
}
