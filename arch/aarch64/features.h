/* AArch64: the features the kernel reports in the auxiliary vector, and the
 * instruction sets a candidate can need. Advanced SIMD (NEON) is in every
 * AArch64 processor Linux runs on; the others are optional. */
#ifndef QUORLIN_ARCH_AARCH64_FEATURES_H
#define QUORLIN_ARCH_AARCH64_FEATURES_H

#include <stdint.h>

/* What the attach clock counts, in words. */
#define QUORLIN_CLOCK_TICKS "virtual-count ticks"

#ifdef __cplusplus
extern "C" {
#endif

/* The processor's answers; tests pass their own to simulate any processor. */
typedef struct ProcessorProbe {
  /* getauxval: AT_HWCAP (16) or AT_HWCAP2 (26). */
  unsigned long (*hwcap)(unsigned long type);
} ProcessorProbe;

typedef struct CpuFeatures {
  uint8_t asimd; /* HWCAP_ASIMD: Advanced SIMD (NEON) */
  uint8_t aes;   /* HWCAP_AES */
  uint8_t pmull; /* HWCAP_PMULL: 64-bit polynomial multiplies */
  uint8_t crc32; /* HWCAP_CRC32 */
  uint8_t sha3;  /* HWCAP_SHA3: EOR3 and the other three-way operations */
  uint8_t sve;   /* HWCAP_SVE */
  uint8_t sve2;  /* HWCAP2_SVE2 */
} CpuFeatures;

enum Needs {
  kNeedsNothing = 0,
  kNeedsNeon = 1,
  kNeedsPmull = 2,
  kNeedsSha3 = 4,
  kNeedsSve = 8,
  kNeedsSve2 = 16,
};

#ifdef __cplusplus
}
#endif

#endif
