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
  return 1;
}
