// The live platform of the attach sequence on AArch64: the kernel's feature
// words and the generic timer's virtual count, which Linux lets user code
// read and which runs at a fixed rate whatever the core's clock does.
#include "frame/platform.h"

#include <sys/auxv.h>

#if !QUORLIN_ARCH_AARCH64
#error "arch/aarch64 is built for AArch64 targets only"
#endif

namespace {

unsigned long Hwcap(unsigned long type) { return getauxval(type); }

// The ISB keeps the read from being taken before the work it is to time.
uint64_t ReadVirtualCount() {
  uint64_t count;
  __asm__ volatile("isb\n\tmrs %0, cntvct_el0" : "=r"(count) : : "memory");
  return count;
}

}  // namespace

extern "C" {
const AttachPlatform LiveAttachPlatform = {
    {Hwcap},
    ReadVirtualCount,
    RaiseTimingPriority,
    RestoreTimingPriority,
};
}
