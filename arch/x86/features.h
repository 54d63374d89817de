/* x86: what the processor is asked (CPUID, XGETBV), the features decoded
 * from its answers, and the instruction sets a candidate can need. */
#ifndef QUORLIN_ARCH_X86_FEATURES_H
#define QUORLIN_ARCH_X86_FEATURES_H

#include <stdint.h>

/* What the attach clock counts, in words. */
#define QUORLIN_CLOCK_TICKS "time-stamp ticks"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuidRegisters {
  uint32_t eax, ebx, ecx, edx;
} CpuidRegisters;

/* The processor's answers; tests pass their own to simulate any processor. */
typedef struct ProcessorProbe {
  int (*id_bit_toggles)(void); /* whether EFLAGS bit 21 can be changed: CPUID exists */
  CpuidRegisters (*cpuid)(uint32_t leaf, uint32_t subleaf);
  /* XGETBV: the extended control register `index`; asked only where CPUID
   * reports OSXSAVE. */
  uint64_t (*xgetbv)(uint32_t index);
} ProcessorProbe;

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

/* Instruction sets a candidate executes. kNeedsPrefetch is the 3DNow!
 * PREFETCH instruction, which processors with 3DNow! or with the PREFETCHW
 * extension both run. */
enum Needs {
  kNeedsNothing = 0,
  kNeedsMmx = 1,
  kNeedsPrefetch = 2,
  kNeedsSse2 = 4,
  kNeedsAvx2 = 8,     /* the CPUID bit and the operating system's YMM state */
  kNeedsClmul = 16,   /* PCLMULQDQ, SSSE3 and SSE4.1 */
  kNeedsAdx = 32,     /* BMI2 (MULX) and ADX (ADCX, ADOX) */
  kNeedsVclmul = 64,  /* VPCLMULQDQ: the CPUID bit and the operating system's YMM state */
  kNeedsAvx512 = 128, /* AVX-512F and BW: the CPUID bits and the system's ZMM and opmask state */
  kNeedsIfma = 256,   /* AVX-512F and IFMA: the CPUID bits and the system's ZMM and opmask state */
  kNeedsVbmi = 512,   /* AVX-512 VBMI and VBMI2 with F and BW, POPCNT, BMI2, the ZMM state */
};

#ifdef __cplusplus
}
#endif

#endif
