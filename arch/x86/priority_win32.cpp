// The timing's priority in the DLL: the process's priority class, through
// KERNEL32.
#include "frame/platform.h"

// KERNEL32's process priority functions.
extern "C" {
__declspec(dllimport) void *__stdcall GetCurrentProcess(void);
__declspec(dllimport) uint32_t __stdcall GetPriorityClass(void *process);
__declspec(dllimport) int __stdcall SetPriorityClass(void *process, uint32_t priority_class);
}

namespace {
constexpr uint32_t kRealtimePriorityClass = 0x100;
}  // namespace

extern "C" {

// If the system grants less than the real-time class, the timing runs at
// whatever it grants.
int32_t RaiseTimingPriority(void) {
  void *process = GetCurrentProcess();
  const uint32_t saved = GetPriorityClass(process);
  SetPriorityClass(process, kRealtimePriorityClass);
  return static_cast<int32_t>(saved);
}

void RestoreTimingPriority(int32_t saved) {
  SetPriorityClass(GetCurrentProcess(), static_cast<uint32_t>(saved));
}

}  // extern "C"
