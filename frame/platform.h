/* Everything the library asks of the machine when it attaches. The live
 * platform is the processor and the system; tests pass their own to
 * simulate any processor kind and any timing on this one. */
#ifndef QUORLIN_FRAME_PLATFORM_H
#define QUORLIN_FRAME_PLATFORM_H

#include <stdint.h>

#include "arch/arch.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AttachPlatform {
  /* The processor family's own questions (arch/<family>/features.h), which
   * DecodeCpuFeatures turns into features. */
  ProcessorProbe probe;
  /* A counter that only goes up, in the family's own ticks: the time-stamp
   * counter on x86, the generic timer's virtual count on AArch64. */
  uint64_t (*read_clock)(void);
  /* Raises the priority for the timing and returns what restore_priority
   * puts back: the process's priority class in the DLL, the loading thread's
   * nice value on Linux. Neither examines what the system answers. */
  int32_t (*raise_priority)(void);
  void (*restore_priority)(int32_t saved);
} AttachPlatform;

extern const AttachPlatform LiveAttachPlatform;

/* The system's half of the live platform (arch/linux, arch/x86 for win32). */
int32_t RaiseTimingPriority(void);
void RestoreTimingPriority(int32_t saved);

#ifdef __cplusplus
}
#endif

#endif
