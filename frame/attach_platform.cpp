// The live platform of the attach sequence: the processor's own answers, its
// time-stamp counter, and the system's priority controls.
#include <cpuid.h>

#include "frame/platform.h"

#if !defined(_WIN32)
#include <errno.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr uintptr_t kIdBit = uintptr_t{1} << 21;

// Flips the ID bit, reads EFLAGS back and puts the original flags back. On
// x86-64 the pushes would land in the red zone, where the compiler may keep
// this function's locals, so the stack pointer steps over it first.
int IdBitToggles() {
  uintptr_t original, changed;
#if defined(__x86_64__)
  __asm__ volatile(
      "add $-128, %%rsp\n\t"
      "pushfq\n\t"
      "pop %0\n\t"
      "mov %0, %1\n\t"
      "xor %2, %1\n\t"
      "push %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "pop %1\n\t"
      "push %0\n\t"
      "popfq\n\t"
      "sub $-128, %%rsp"
      : "=&r"(original), "=&r"(changed)
      : "i"(kIdBit)
      : "cc");
#else
  __asm__ volatile(
      "pushfl\n\t"
      "pop %0\n\t"
      "mov %0, %1\n\t"
      "xor %2, %1\n\t"
      "push %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "pop %1\n\t"
      "push %0\n\t"
      "popfl"
      : "=&r"(original), "=&r"(changed)
      : "i"(kIdBit)
      : "cc");
#endif
  return ((original ^ changed) & kIdBit) != 0;
}

CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidRegisters r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

uint64_t Xgetbv(uint32_t index) {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
  return (uint64_t{high} << 32) | low;
}

uint64_t ReadTimeStamp() {
  uint32_t low, high;
  __asm__ volatile("rdtsc" : "=a"(low), "=d"(high));
  return (uint64_t{high} << 32) | low;
}

#if defined(_WIN32)

// KERNEL32's process priority functions.
extern "C" {
__declspec(dllimport) void *__stdcall GetCurrentProcess(void);
__declspec(dllimport) uint32_t __stdcall GetPriorityClass(void *process);
__declspec(dllimport) int __stdcall SetPriorityClass(void *process, uint32_t priority_class);
}

constexpr uint32_t kRealtimePriorityClass = 0x100;

// If the system grants less than the real-time class, the timing runs at
// whatever it grants.
int32_t RaisePriority() {
  void *process = GetCurrentProcess();
  const uint32_t saved = GetPriorityClass(process);
  SetPriorityClass(process, kRealtimePriorityClass);
  return static_cast<int32_t>(saved);
}

void RestorePriority(int32_t saved) {
  SetPriorityClass(GetCurrentProcess(), static_cast<uint32_t>(saved));
}

#else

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

// Loading the library must not change the host's errno.
int32_t RaisePriority() {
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

void RestorePriority(int32_t saved) {
  if (saved == kNothingRead) return;
  const int host_errno = errno;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), saved);
  errno = host_errno;
}

#endif

}  // namespace

extern "C" {
const AttachPlatform LiveAttachPlatform = {
    IdBitToggles, Cpuid, Xgetbv, ReadTimeStamp, RaisePriority, RestorePriority,
};
}
