/* Every routine that can stand in a slot of the dispatch table, as data:
 * the table's defaults, the attach-time selection, the tests, the benchmarks
 * and `quorlin info` all read this one list. */
#ifndef QUORLIN_FRAME_CANDIDATES_H
#define QUORLIN_FRAME_CANDIDATES_H

#include <stdint.h>

#include "frame/slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Scalar, MMX and SSE2 are the variants of both builds; the others exist in
 * the native build alone. */
enum Variant {
  kVariantScalar = 0,
  kVariantMmx = 1,
  kVariantSse2 = 2,
  kVariantAvx2 = 3,
  kVariantClmul = 4,  /* PCLMULQDQ with the SSSE3 and SSE4.1 shuffles */
  kVariantAdx = 5,    /* MULX, ADCX and ADOX */
  kVariantVclmul = 6, /* VPCLMULQDQ on 256-bit registers, with AVX2 */
  kVariantAvx512 = 7, /* AVX-512F and AVX-512BW on 512-bit registers */
  kVariantIfma = 8,   /* AVX-512 IFMA's 52-bit multiply-adds on 512-bit registers */
  kVariantCount
};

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
  kNeedsVbmi = 512,   /* AVX-512 VBMI and VBMI2 with F and BW, POPCNT, the system's ZMM state */
};

/* Candidates only the native build has: their files are compiled with
 * instruction sets the DLL's processors need not have, and not at all for
 * the DLL. */
#if !defined(_WIN32)
#define QUORLIN_NATIVE_CANDIDATES 1
#else
#define QUORLIN_NATIVE_CANDIDATES 0
#endif

typedef struct Candidate {
  uint8_t slot;
  uint8_t variant; /* enum Variant */
  uint16_t needs;  /* enum Needs, or-ed */
  const char *name;
  Routine routine;
} Candidate;

extern const Candidate Candidates[];
extern const uint32_t CandidateCount;

/* The candidate whose routine is r, or a null pointer. */
const Candidate *FindCandidate(Routine r);

#ifdef __cplusplus
}
#endif

#endif
