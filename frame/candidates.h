/* Every routine that can stand in a slot of the dispatch table, as data:
 * the table's defaults, the attach-time selection, the tests, the benchmarks
 * and `quorlin info` all read this one list. */
#ifndef QUORLIN_FRAME_CANDIDATES_H
#define QUORLIN_FRAME_CANDIDATES_H

#include <stdint.h>

#include "frame/dispatch.h"

#ifdef __cplusplus
extern "C" {
#endif

enum Variant { kVariantScalar = 0, kVariantMmx = 1, kVariantSse2 = 2 };

/* Instruction sets a candidate executes. kNeedsPrefetch is the 3DNow!
 * PREFETCH instruction, which processors with 3DNow! or with the PREFETCHW
 * extension both run. */
enum Needs {
  kNeedsNothing = 0,
  kNeedsMmx = 1,
  kNeedsPrefetch = 2,
  kNeedsSse2 = 4,
};

typedef struct Candidate {
  uint8_t slot;
  uint8_t variant; /* enum Variant */
  uint8_t needs;   /* enum Needs, or-ed */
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
