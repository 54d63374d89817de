/* Masked compare, Function08: 1 when some position below the length is
 * selected and both blocks hold the same byte at every selected one, else 0.
 * Every routine reads only the selected bytes of the blocks and the mask's
 * (length + 31) / 32 words.
 *
 * Function08 (frame/exports.cpp) is no slot of the dispatch table. In the
 * DLL it hands off to the scalar routine. Natively it calls through a
 * pointer of its own, MaskedCompareChosen, which the attach sets from the
 * same features as the slots (ReadCpuFeatures, so QUORLIN_DISABLE counts)
 * to the last row of MaskedCompareCandidates that they run, the widest, as
 * the slots that no job times choose. */
#ifndef QUORLIN_MEMORY_MASKED_COMPARE_H
#define QUORLIN_MEMORY_MASKED_COMPARE_H

#include <stdint.h>

#include "frame/cpu_features.h"
#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t(QUORLIN_STDCALL *MaskedCompareRoutine)(const void *first, const void *second,
                                                        uint32_t length, const uint32_t *mask);

/* The scalar routine, Function08's body in the DLL. A run of whole selected
 * words is compared 64 bytes a step with SSE2 on x86-64, in words
 * elsewhere; every other word bit by bit. */
uint32_t QUORLIN_STDCALL MaskedCompareScalar(const void *first, const void *second, uint32_t length,
                                             const uint32_t *mask);

#if !defined(_WIN32)
/* The native build's own candidates (x86-64). */
/* Runs of whole selected words 256 bytes a step in 256-bit registers, the
 * test of the mask for all eight words in one. */
uint32_t QUORLIN_STDCALL MaskedCompareAvx2(const void *first, const void *second, uint32_t length,
                                           const uint32_t *mask);
/* Every pair of mask words, whatever its bits, is the byte mask of two
 * 64-byte loads and their compare, so an unselected byte is never loaded;
 * runs of whole words 256 bytes a step with plain loads. */
uint32_t QUORLIN_STDCALL MaskedCompareAvx512(const void *first, const void *second, uint32_t length,
                                             const uint32_t *mask);
#endif

/* A row of Function08's candidates, as the dispatch table's are listed. */
typedef struct MaskedCompareCandidate {
  uint8_t variant; /* enum Variant */
  uint16_t needs;  /* enum Needs, or-ed */
  const char *name;
  MaskedCompareRoutine routine;
} MaskedCompareCandidate;

/* Simplest first. The DLL's list holds its Function08 alone. */
extern const MaskedCompareCandidate MaskedCompareCandidates[];
extern const uint32_t MaskedCompareCandidateCount;

/* The row Function08 calls. */
const MaskedCompareCandidate *MaskedCompareChoice(void);

#if !(defined(_WIN32) && defined(__i386__))
/* What Function08 calls natively: MaskedCompareScalar until the attach. */
extern MaskedCompareRoutine MaskedCompareChosen;

/* Sets MaskedCompareChosen to the widest candidate these features run;
 * called by the attach, once, before any caller can reach Function08. */
void ChooseMaskedCompare(const CpuFeatures *features);
#endif

#ifdef __cplusplus
}
#endif

#endif
