/* The DLL's selection rule, as its hosts rely on it: only a processor with
 * MMX, 3DNow!, SSE and SSE2 has its scalar, MMX and SSE2 candidates timed,
 * one block per variant; MMX with 3DNow! alone gives the normaliser its MMX
 * variant; any other processor keeps the scalar defaults. */
#ifndef QUORLIN_ARCH_X86_THREE_DNOW_RULE_H
#define QUORLIN_ARCH_X86_THREE_DNOW_RULE_H

#include <stdint.h>

#include "frame/cpu_features.h"
#include "frame/slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Which of the 3DNow! rule's feature tests decided, in the order they run. */
enum AttachVerdict {
  kVerdictNoCpuid,        /* every slot keeps its default */
  kVerdictNoMmx,          /* every slot keeps its default */
  kVerdictNoExtendedLeaf, /* no leaf 0x80000001: every slot keeps its default */
  kVerdictNo3dNow,        /* every slot keeps its default */
  kVerdictNoSse2,         /* MMX and 3DNow! without SSE and SSE2: slot 3 alone changes */
  kVerdictTimed,          /* MMX, 3DNow!, SSE, SSE2: slot 3 changes, timed slots are timed */
  kVerdictCount
};

enum AttachVerdict ThreeDNowVerdict(const CpuFeatures *features);

/* The 3DNow! rule as one predicate: true when it times the vector candidates. */
int ThreeDNowRuleTimes(const CpuFeatures *features);

/* The 3DNow! rule's choice for one slot, which holds the scalar default when it runs. */
void ChooseFastest(int64_t sse2_time, int64_t mmx_time, int64_t scalar_time, Routine sse2,
                   Routine mmx, Routine *slot);

#ifdef __cplusplus
}
#endif

#endif
