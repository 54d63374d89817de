// The timing's priority on Linux, whatever the processor.
#include <errno.h>
#include <sys/resource.h>
#include <unistd.h>

#include "frame/platform.h"

namespace {

// Linux has no priority class for a whole process. What stands in for it is
// the loading thread's nice value (a per-thread attribute on Linux), lowered
// as far as RLIMIT_NICE lets an unprivileged thread go: 20 - limit, never
// below -20. The raise never uses a privilege the process may hold, and going
// back up to the value read is always allowed.
constexpr int kHighestPriority = -20;
constexpr int32_t kNothingRead = INT32_MIN;

int LowestNiceGranted() {
  rlimit limit;
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return 20;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40) return kHighestPriority;
  return 20 - static_cast<int>(limit.rlim_cur);
}

}  // namespace

extern "C" {

// Loading the library must not change the host's errno.
int32_t RaiseTimingPriority(void) {
  const int host_errno = errno;
  const id_t thread = static_cast<id_t>(gettid());
  errno = 0;
  int saved = getpriority(PRIO_PROCESS, thread);
  if (saved == -1 && errno != 0) {
    saved = kNothingRead;  // -1 is also a nice value
  } else if (LowestNiceGranted() < saved) {
    setpriority(PRIO_PROCESS, thread, LowestNiceGranted());
  }
  errno = host_errno;
  return saved;
}

void RestoreTimingPriority(int32_t saved) {
  if (saved == kNothingRead) return;
  const int host_errno = errno;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), saved);
  errno = host_errno;
}

}  // extern "C"
