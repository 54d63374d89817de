/* What the library does when a process attaches it: read the processor's
 * features, fill a table from the defaults, time the candidates the rule
 * admits, keep the fastest of each slot, check the table and publish it. */
#ifndef QUORLIN_FRAME_ATTACH_H
#define QUORLIN_FRAME_ATTACH_H

#include <stdint.h>

#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "frame/introspect.h"
#include "frame/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One attach: the machine, the candidates, the rule, and where it works. */
typedef struct AttachContext {
  const AttachPlatform *platform;
  const Candidate *candidates;
  uint32_t count;
  enum SelectionRule rule;
  /* Holds the defaults before; receives the whole selection at once, and
   * only if every slot then holds a candidate of its own that runs. */
  Routine *table;
  uint8_t *work_area; /* kWorkAreaSize bytes, 16-byte aligned */
  /* Native rule: time a slot's only runnable candidate too (it wins anyway). */
  uint8_t time_lone_candidates;
} AttachContext;

/* The candidate of `slot` and `variant` in a candidate list, or a null pointer. */
const Candidate *FindVariant(const Candidate *candidates, uint32_t count, uint8_t slot,
                             uint8_t variant);

/* The candidate of `slot` and `variant` that these features run, or a null pointer. */
const Candidate *FindRunnableVariant(const AttachContext *context, const CpuFeatures *features,
                                     uint8_t slot, uint8_t variant);

/* The timing: fills the sample in the work area, sets every cell to
 * INT64_MAX, raises the priority, runs the jobs the rule admits on the
 * candidates these features run, and restores the priority. The fastest-
 * runnable rule runs a few rounds of every job whose slot has two runnable
 * candidates and keeps each candidate's minimum; a family's own rule runs
 * its own arrangement of the same jobs. */
void TimeCandidates(const AttachContext *context, const CpuFeatures *features, TimingCells cells);

/* Runs one job once on one candidate and gives the clock ticks it took. The
 * clock is read before the first call and after the last, not around each.
 * `short_transforms`: 10 transforms of 255 bytes from the CRC table (the
 * DLL's job) rather than 8 of 4 KiB from scratch + 4096 to scratch (the
 * native job, which needs 8 KiB of scratch). `scratch` receives the
 * transforms. */
int64_t TimeJob(const AttachContext *context, const Candidate *candidate, uint8_t kind,
                uint8_t *scratch, int short_transforms);

/* A selection rule as the engine runs it: which slots the features decide
 * alone, whether this processor is timed at all, how the jobs run and what
 * their times choose. */
typedef struct RuleHooks {
  void (*choose_by_features)(const AttachContext *context, const CpuFeatures *features,
                             Routine *table);
  int (*times)(const CpuFeatures *features);
  void (*run_jobs)(const AttachContext *context, const CpuFeatures *features, uint8_t *scratch,
                   TimingCells cells);
  void (*select)(const AttachContext *context, const CpuFeatures *features, const TimingCells cells,
                 Routine *table);
} RuleHooks;

/* The hooks of a rule the processor family brings, or a null pointer for
 * the engine's own fastest-runnable rule. */
const RuleHooks *FamilyRuleHooks(enum SelectionRule rule);

/* The rule's choice for every timed job's slot, into `table`. */
void SelectFastest(const AttachContext *context, const CpuFeatures *features,
                   const TimingCells cells, Routine *table);

/* The whole attach sequence. */
void RunAttach(const AttachContext *context);

/* Runs once per process, from the entry routine, before any export is
 * reached: RunAttach on the live platform, DispatchTable and WorkArea. */
void AttachProcess(void);

#ifdef __cplusplus
}
#endif

#endif
