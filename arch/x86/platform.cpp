// The live platform of the attach sequence on x86: the processor's own
// answers and its time-stamp counter; the priority controls are the
// system's (arch/linux, priority_win32.cpp).
#include "frame/platform.h"

#include <cpuid.h>

#if !QUORLIN_ARCH_X86
#error "arch/x86 is built for x86 targets only"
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

}  // namespace

extern "C" {
const AttachPlatform LiveAttachPlatform = {
    {IdBitToggles, Cpuid, Xgetbv},
    ReadTimeStamp,
    RaiseTimingPriority,
    RestoreTimingPriority,
};
}
