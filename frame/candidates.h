/* Every routine that can stand in a slot of the dispatch table, as data:
 * the table's defaults, the attach-time selection, the tests, the benchmarks
 * and `quorlin info` all read this one list. */
#ifndef QUORLIN_FRAME_CANDIDATES_H
#define QUORLIN_FRAME_CANDIDATES_H

#include <stdint.h>

#include "arch/arch.h"
#include "frame/slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The variant kinds of this processor family, in the order of
 * frame/variants.inc; the candidates list has rows only of those this build
 * compiles. */
#define VARIANT(name, builds, needs, flags) QUORLIN_FAMILY_##builds(kVariant##name, )
enum Variant {
#include "frame/variants.inc"
  kVariantCount
};
#undef VARIANT

/* What every candidate of a kind needs: kVariantNeedsMmx and so on. */
#define VARIANT(name, builds, needs, flags) QUORLIN_FAMILY_##builds(kVariantNeeds##name = (needs), )
enum VariantNeeds {
#include "frame/variants.inc"
};
#undef VARIANT

/* Each kind's name, indexed by enum Variant: "Scalar", "Mmx" and so on. */
extern const char *const VariantNames[kVariantCount];

/* The x86-64 build's own candidates: their files are compiled with
 * instruction sets the DLL's processors need not have, and not at all for
 * the DLL. */
#define QUORLIN_NATIVE_CANDIDATES QUORLIN_ARCH_X86_64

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
