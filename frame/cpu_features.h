/* The processor's features: read once from the platform's answers, and the
 * one model that every candidate's needs are tested against. */
#ifndef QUORLIN_FRAME_CPU_FEATURES_H
#define QUORLIN_FRAME_CPU_FEATURES_H

#include <stdint.h>

#include "frame/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuFeatures {
  uint8_t mmx;           /* leaf 1 EDX bit 23 */
  uint8_t sse;           /* leaf 1 EDX bit 25 */
  uint8_t sse2;          /* leaf 1 EDX bit 26 */
  uint8_t amd3dnow;      /* leaf 0x80000001 EDX bit 31 */
  uint8_t prefetchw;     /* leaf 0x80000001 ECX bit 8: runs the 3DNow! PREFETCH too */
  uint8_t ssse3;         /* leaf 1 ECX bit 9 */
  uint8_t sse41;         /* leaf 1 ECX bit 19 */
  uint8_t pclmul;        /* leaf 1 ECX bit 1 */
  uint8_t avx2;          /* leaf 7 EBX bit 5, usable only with ymm_state */
  uint8_t bmi2;          /* leaf 7 EBX bit 8 */
  uint8_t adx;           /* leaf 7 EBX bit 19 */
  uint8_t vpclmulqdq;    /* leaf 7 ECX bit 10, usable only with ymm_state */
  uint8_t avx512;        /* leaf 7 EBX bits 16 (F) and 30 (BW), usable only with zmm_state */
  uint8_t ifma;          /* leaf 7 EBX bits 16 (F) and 21 (IFMA), usable only with zmm_state */
  uint8_t vbmi;          /* avx512, leaf 7 ECX bits 1 and 6 (VBMI, VBMI2), leaf 1 ECX bit 23 */
  uint8_t cpuid;         /* the EFLAGS ID bit toggles; all else is 0 without it */
  uint8_t extended_leaf; /* leaf 0x80000000 reports leaves above itself */
  uint8_t ymm_state;     /* OSXSAVE and AVX, and XCR0 enables the SSE and YMM state */
  uint8_t zmm_state;     /* ymm_state, and XCR0 enables the opmask and both ZMM states */
} CpuFeatures;

/* Asks the platform once: the ID bit, leaves 0, 1, 7 (where leaf 0 reaches
 * it), 0x80000000 and 0x80000001 (where that one reaches it), and XCR0
 * where CPUID reports OSXSAVE. */
CpuFeatures DecodeCpuFeatures(const AttachPlatform *platform);

/* DecodeCpuFeatures on the live platform. */
CpuFeatures ReadCpuFeatures(void);

/* True when a processor with these features executes every set in `needs` (enum Needs). */
int CpuFeaturesRun(const CpuFeatures *features, uint16_t needs);

#ifdef __cplusplus
}
#endif

#endif
