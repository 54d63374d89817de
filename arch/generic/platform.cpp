// The live platform of the attach sequence on any other processor: nothing
// to ask it, and the system's monotonic clock in nanoseconds.
#include "frame/platform.h"

#include <time.h>

#if !QUORLIN_ARCH_GENERIC
#error "arch/generic is built for targets without a family folder of their own"
#endif

namespace {

uint64_t ReadMonotonicClock() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

extern "C" {
const AttachPlatform LiveAttachPlatform = {
    {0},
    ReadMonotonicClock,
    RaiseTimingPriority,
    RestoreTimingPriority,
};
}
