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
#if QUORLIN_ARCH_X86
  /* The DLL's: only a processor with MMX, 3DNow!, SSE and SSE2 has its
   * scalar, MMX and SSE2 candidates timed (arch/x86/three_dnow_rule.h). */
  kRuleThreeDNow,
#endif
  /* Every other build's: every slot with two or more candidates that this
   * processor runs gets the fastest of them. */
  kRuleFastestRunnable,
};

/* The rule this build attaches by. */
enum SelectionRule LiveSelectionRule(void);

/* For `quorlin info`: how the live rule, where it is the family's own,
 * decided on this processor; and what a rule of the family's other builds
 * would make of it (the DLL's, seen from x86-64), or a null pointer. */
const char *LiveRuleVerdict(const CpuFeatures *features);
const char *OtherBuildsRule(const CpuFeatures *features);

enum JobKind { kJobTransform, kJobMove, kJobCompare, kJobSearch, kJobCrc };

/* One timed job: the candidates of one slot, each called the same way. */
typedef struct TimedJob {
  uint8_t slot;
  uint8_t kind;        /* enum JobKind */
  uint8_t native_only; /* only the fastest-runnable rule times it */
} TimedJob;

/* Every timed job, in the order they run: the rows of frame/timed_jobs.inc. */
#define TIMED_JOB(slot, kind, native_only) +1
enum {
  kTimedJobCount = 0
#include "frame/timed_jobs.inc"
};
#undef TIMED_JOB
extern const TimedJob TimedJobs[kTimedJobCount];

/* Clock ticks per job and variant (enum Variant); INT64_MAX is untimed. */
typedef int64_t TimingCells[kTimedJobCount][kVariantCount];

/* The live rule's timing on this processor, every runnable candidate timed,
 * even a slot's only one, and what it would choose, into cells and a table of
 * the caller's. DispatchTable and WorkArea are left alone. */
void InspectSelection(TimingCells cells, Routine chosen[kSlotCount]);

#ifdef __cplusplus
}
#endif

#if QUORLIN_ARCH_X86
#include "arch/x86/three_dnow_rule.h"
#endif

#endif
