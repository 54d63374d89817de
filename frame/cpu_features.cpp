#include "frame/cpu_features.h"

#include <cpuid.h>

#include "frame/candidates.h"

extern "C" CpuFeatures ReadCpuFeatures(void) {
  CpuFeatures f = {};
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    f.mmx = (edx >> 23) & 1;
    f.sse = (edx >> 25) & 1;
    f.sse2 = (edx >> 26) & 1;
    f.pclmul = (ecx >> 1) & 1;
    f.ssse3 = (ecx >> 9) & 1;
    f.sse41 = (ecx >> 19) & 1;
    const bool osxsave = (ecx >> 27) & 1;
    const bool avx = (ecx >> 28) & 1;
    // The processor may have AVX2 while the system saves no YMM state on a
    // switch: XCR0 bits 1 (SSE) and 2 (YMM) say it does.
    bool ymm_state = false;
    if (osxsave && avx) {
      uint32_t xcr0_low, xcr0_high;
      __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
      ymm_state = (xcr0_low & 6) == 6;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
      f.avx2 = ymm_state && ((ebx >> 5) & 1);
      f.bmi2 = (ebx >> 8) & 1;
      f.adx = (ebx >> 19) & 1;
    }
  }
  if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) {
    f.amd3dnow = (edx >> 31) & 1;
    f.prefetchw = (ecx >> 8) & 1;
  }
  return f;
}

extern "C" int CpuFeaturesRun(const CpuFeatures *f, uint8_t needs) {
  if ((needs & kNeedsMmx) && !f->mmx) return 0;
  if ((needs & kNeedsSse2) && !f->sse2) return 0;
  if ((needs & kNeedsPrefetch) && !f->amd3dnow && !f->prefetchw) return 0;
  if ((needs & kNeedsAvx2) && !f->avx2) return 0;
  if ((needs & kNeedsClmul) && !(f->pclmul && f->ssse3 && f->sse41)) return 0;
  if ((needs & kNeedsAdx) && !(f->bmi2 && f->adx)) return 0;
  return 1;
}
