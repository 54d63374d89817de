/* Everything the library asks of the machine when it attaches. The live
 * platform is the processor and the system; tests pass their own to
 * simulate any processor kind and any timing on this one. */
#ifndef QUORLIN_FRAME_PLATFORM_H
#define QUORLIN_FRAME_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuidRegisters {
  uint32_t eax, ebx, ecx, edx;
} CpuidRegisters;

typedef struct AttachPlatform {
  int (*id_bit_toggles)(void); /* whether EFLAGS bit 21 can be changed: CPUID exists */
  CpuidRegisters (*cpuid)(uint32_t leaf, uint32_t subleaf);
  /* XGETBV: the extended control register `index`; asked only where CPUID
   * reports OSXSAVE. */
  uint64_t (*xgetbv)(uint32_t index);
  uint64_t (*read_time_stamp)(void);
  /* Raises the priority for the timing and returns what restore_priority
   * puts back: the process's priority class in the DLL, the loading thread's
   * nice value natively. Neither examines what the system answers. */
  int32_t (*raise_priority)(void);
  void (*restore_priority)(int32_t saved);
} AttachPlatform;

extern const AttachPlatform LiveAttachPlatform;

#ifdef __cplusplus
}
#endif

#endif
