/* Block compare: 1 when count >= 1 and both ranges hold the same bytes, else 0. */
#ifndef QUORLIN_MEMORY_COMPARE_H
#define QUORLIN_MEMORY_COMPARE_H

#include <stdint.h>

#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

uint8_t QUORLIN_REGCALL CompareScalar(const void *first, const void *second, uint32_t count);
uint8_t QUORLIN_REGCALL CompareMmx(const void *first, const void *second, uint32_t count);
uint8_t QUORLIN_REGCALL CompareSse2(const void *first, const void *second, uint32_t count);
/* Native build only: 32-byte AVX2 loads, never reaching a page outside the ranges. */
uint8_t QUORLIN_REGCALL CompareAvx2(const void *first, const void *second, uint32_t count);
/* AArch64 only: 16-byte NEON loads, eight to a step, never reaching a page
 * outside the ranges. */
uint8_t QUORLIN_REGCALL CompareNeon(const void *first, const void *second, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
