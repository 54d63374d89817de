/* What the library does when a process attaches it: detect the processor,
 * time the candidates of the timed slots and keep the fastest of each. */
#ifndef QUORLIN_FRAME_ATTACH_H
#define QUORLIN_FRAME_ATTACH_H

#include <stdint.h>

#include "frame/candidates.h"
#include "frame/dispatch.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuidRegisters {
  uint32_t eax, ebx, ecx, edx;
} CpuidRegisters;

/* Everything the attach sequence asks of the machine. The live platform is
 * the processor and the system; tests pass their own to simulate any
 * processor kind and any timing on this one. */
typedef struct AttachPlatform {
  int (*id_bit_toggles)(void); /* whether EFLAGS bit 21 can be changed: CPUID exists */
  CpuidRegisters (*cpuid)(uint32_t leaf);
  uint64_t (*read_time_stamp)(void);
  /* Raises the priority for the timing and returns what restore_priority
   * puts back: the process's priority class in the DLL, the loading thread's
   * nice value natively. Neither examines what the system answers. */
  int32_t (*raise_priority)(void);
  void (*restore_priority)(int32_t saved);
} AttachPlatform;

extern const AttachPlatform LiveAttachPlatform;

/* Which of the feature tests decided, in the order they run. */
enum AttachVerdict {
  kVerdictNoCpuid,        /* every slot keeps its default */
  kVerdictNoMmx,          /* every slot keeps its default */
  kVerdictNoExtendedLeaf, /* no leaf 0x80000001: every slot keeps its default */
  kVerdictNo3dNow,        /* every slot keeps its default */
  kVerdictNoSse2,         /* MMX and 3DNow! without SSE and SSE2: slot 3 alone changes */
  kVerdictTimed,          /* MMX, 3DNow!, SSE, SSE2: slot 3 changes, timed slots are timed */
  kVerdictCount
};

/* The timed slots in the order the selection runs, one row each. */
enum { kSelectionRows = 23 };
extern const uint8_t SelectionSlots[kSelectionRows];

/* One tick count per row and variant (enum Variant); INT64_MAX is untimed. */
typedef int64_t TimingCells[kSelectionRows][3];

/* The candidate of `slot` and `variant` in a candidate list, or a null pointer. */
const Candidate *FindVariant(const Candidate *candidates, uint32_t count, uint8_t slot,
                             uint8_t variant);

/* The feature tests: writes slot 3 of `table` as the features ask and sets
 * the two flags when the timed slots are to be timed. */
enum AttachVerdict DetectProcessor(const AttachPlatform *platform, Routine *table,
                                   const Candidate *candidates, uint32_t count, int *have_mmx,
                                   int *have_sse2);

/* The timing: fills the sample in work_area, sets every cell to INT64_MAX,
 * raises the priority, runs the scalar block and, as the flags allow, the
 * MMX and SSE2 blocks, and restores the priority. A candidate that is not in
 * the list keeps its cell at INT64_MAX. */
void TimeCandidates(const AttachPlatform *platform, const Candidate *candidates, uint32_t count,
                    uint8_t *work_area, int have_mmx, int have_sse2, TimingCells cells);

/* The selection rule for one slot, which holds the scalar default when it runs. */
void ChooseFastest(int64_t sse2_time, int64_t mmx_time, int64_t scalar_time, Routine sse2,
                   Routine mmx, Routine *slot);

/* ChooseFastest for every row, in the order of SelectionSlots. */
void SelectFastest(const TimingCells cells, const Candidate *candidates, uint32_t count,
                   Routine *table);

/* The whole attach sequence against a table, candidate list and work area. */
void RunAttach(const AttachPlatform *platform, Routine *table, const Candidate *candidates,
               uint32_t count, uint8_t *work_area);

/* Runs once per process, from the entry routine, before any export is
 * reached: RunAttach on the live platform, DispatchTable and WorkArea. */
void AttachProcess(void);

#ifdef __cplusplus
}
#endif

#endif
