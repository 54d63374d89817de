/* The dispatch table's defaults and the candidate list, built from
 * candidates.inc. Written in C so that both are constant data, initialised
 * by the loader: the DLL runs no C runtime start-up code. */
#include <stddef.h>

#include "frame/candidates.h"
#include "frame/dispatch.h"
#include "frame/routines.h"

/* QUORLIN_WHEN_SCALAR(variant, x...) keeps x for the kind Scalar alone: the
 * probe macro exists for it only, and only then puts a 1 second. */
#define QUORLIN_PROBE_Scalar ~, 1
#define QUORLIN_SECOND(a, b, ...) b
#define QUORLIN_IS_PROBE(...) QUORLIN_SECOND(__VA_ARGS__, 0, )
#define QUORLIN_CAT(a, b) QUORLIN_CAT_(a, b)
#define QUORLIN_CAT_(a, b) a##b
#define QUORLIN_KEEP_1(...) __VA_ARGS__
#define QUORLIN_KEEP_0(...)
#define QUORLIN_WHEN_SCALAR(variant, ...) \
  QUORLIN_CAT(QUORLIN_KEEP_, QUORLIN_IS_PROBE(QUORLIN_PROBE_##variant))(__VA_ARGS__)

#define CANDIDATE(slot, variant, needs, routine) \
  QUORLIN_WHEN_SCALAR(variant, [slot] = (Routine)routine, )
Routine DispatchTable[kSlotCount] = {
#include "frame/candidates.inc"
};
#undef CANDIDATE

_Alignas(16) uint8_t WorkArea[kWorkAreaSize];

/* A row's needs are its kind's and whatever more the row names. */
#define CANDIDATE(slot, variant, needs, routine) \
  {slot, kVariant##variant, (needs) | kVariantNeeds##variant, #routine, (Routine)routine},
const Candidate Candidates[] = {
#include "frame/candidates.inc"
};
#undef CANDIDATE

const uint32_t CandidateCount = sizeof Candidates / sizeof Candidates[0];

#define VARIANT(name, builds, needs, flags) QUORLIN_FAMILY_##builds(#name, )
const char *const VariantNames[kVariantCount] = {
#include "frame/variants.inc"
};
#undef VARIANT

const Candidate *FindCandidate(Routine r) {
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (Candidates[i].routine == r) return &Candidates[i];
  }
  return NULL;
}
