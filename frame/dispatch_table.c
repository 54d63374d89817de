/* The dispatch table's defaults and the candidate list, built from
 * candidates.inc. Written in C so that both are constant data, initialised
 * by the loader: the DLL runs no C runtime start-up code. */
#include <stddef.h>

#include "frame/candidates.h"
#include "frame/dispatch.h"
#include "frame/routines.h"

#define CANDIDATE(slot, variant, needs, routine) DEFAULT_##variant(slot, routine)
#define DEFAULT_Scalar(slot, routine) [slot] = (Routine)routine,
#define DEFAULT_Mmx(slot, routine)
#define DEFAULT_Sse2(slot, routine)
#define DEFAULT_Avx2(slot, routine)
#define DEFAULT_Clmul(slot, routine)
#define DEFAULT_Adx(slot, routine)
#define DEFAULT_Vclmul(slot, routine)
#define DEFAULT_Avx512(slot, routine)
#define DEFAULT_Ifma(slot, routine)
Routine DispatchTable[kSlotCount] = {
#include "frame/candidates.inc"
};
#undef CANDIDATE

_Alignas(16) uint8_t WorkArea[kWorkAreaSize];

#define CANDIDATE(slot, variant, needs, routine) \
  {slot, kVariant##variant, needs, #routine, (Routine)routine},
const Candidate Candidates[] = {
#include "frame/candidates.inc"
};
#undef CANDIDATE

const uint32_t CandidateCount = sizeof Candidates / sizeof Candidates[0];

const Candidate *FindCandidate(Routine r) {
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (Candidates[i].routine == r) return &Candidates[i];
  }
  return NULL;
}
