/* What the frame can tell about its own choice of routines: the rule that
 * decides, the timed jobs, and a dry run of the timing. `quorlin info` reads
 * the frame through this header alone. */
#ifndef QUORLIN_FRAME_INTROSPECT_H
#define QUORLIN_FRAME_INTROSPECT_H

#include <stdint.h>

#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "frame/dispatch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How a build picks the routine of each slot at load. */
enum SelectionRule {
  /* The DLL's: only a processor with MMX, 3DNow!, SSE and SSE2 has its
   * scalar, MMX and SSE2 candidates timed (ThreeDNowRuleTimes). */
  kRuleThreeDNow,
  /* The native build's: every slot with two or more candidates that this
   * processor runs gets the fastest of them. */
  kRuleFastestRunnable,
};

/* The rule this build attaches by. */
enum SelectionRule LiveSelectionRule(void);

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

enum JobKind { kJobTransform, kJobMove, kJobCompare, kJobSearch, kJobCrc };

/* One timed job: the candidates of one slot, each called the same way. */
typedef struct TimedJob {
  uint8_t slot;
  uint8_t kind;        /* enum JobKind */
  uint8_t native_only; /* the 3DNow! rule never runs it */
} TimedJob;

/* Every timed job, in the order they run. */
enum { kTimedJobCount = 40 };
extern const TimedJob TimedJobs[kTimedJobCount];

/* Time-stamp ticks per job and variant (enum Variant); INT64_MAX is untimed. */
typedef int64_t TimingCells[kTimedJobCount][kVariantCount];

/* The live rule's timing on this processor, every runnable candidate timed,
 * even a slot's only one, and what it would choose, into cells and a table of
 * the caller's. DispatchTable and WorkArea are left alone. */
void InspectSelection(TimingCells cells, Routine chosen[kSlotCount]);

#ifdef __cplusplus
}
#endif

#endif
