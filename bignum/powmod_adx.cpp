// The exponentiation on processors with MULX, ADCX and ADOX: the driver is
// the scalar candidate's; only the kernels differ.
#define QUORLIN_BIGNUM_ISA adx
#include "bignum/kernels_adx.h"

extern "C" void QUORLIN_STDCALL PowModAdx(uint32_t bit_count, const uint32_t *modulus,
                                          const uint32_t *exponent, const uint32_t *base,
                                          uint32_t *result) {
  quorlin_bignum::PowModLimbs<quorlin_bignum::AdxKernels>(bit_count, modulus, exponent, base,
                                                          result);
}
