/* The processor's feature bits, as CPUID reports them. */
#ifndef QUORLIN_FRAME_CPU_FEATURES_H
#define QUORLIN_FRAME_CPU_FEATURES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuFeatures {
  uint8_t mmx;       /* leaf 1 EDX bit 23 */
  uint8_t sse;       /* leaf 1 EDX bit 25 */
  uint8_t sse2;      /* leaf 1 EDX bit 26 */
  uint8_t amd3dnow;  /* leaf 0x80000001 EDX bit 31 */
  uint8_t prefetchw; /* leaf 0x80000001 ECX bit 8: runs the 3DNow! PREFETCH too */
  uint8_t ssse3;     /* leaf 1 ECX bit 9 */
  uint8_t sse41;     /* leaf 1 ECX bit 19 */
  uint8_t pclmul;    /* leaf 1 ECX bit 1 */
  uint8_t avx2;      /* leaf 7 EBX bit 5, with OSXSAVE and XCR0's SSE and YMM state */
  uint8_t bmi2;      /* leaf 7 EBX bit 8 */
  uint8_t adx;       /* leaf 7 EBX bit 19 */
} CpuFeatures;

CpuFeatures ReadCpuFeatures(void);

/* True when a processor with these features executes every set in `needs` (enum Needs). */
int CpuFeaturesRun(const CpuFeatures *features, uint8_t needs);

#ifdef __cplusplus
}
#endif

#endif
