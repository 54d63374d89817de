// A processor without optional features: every candidate there is plain
// C++, and needs nothing.
#include "frame/cpu_features.h"

#if !QUORLIN_ARCH_GENERIC
#error "arch/generic is built for targets without a family folder of their own"
#endif

extern "C" CpuFeatures DecodeCpuFeatures(const AttachPlatform *) { return CpuFeatures{}; }

extern "C" int CpuFeaturesRun(const CpuFeatures *, uint16_t needs) { return needs == 0; }

extern "C" const FeatureField CpuFeatureFields[] = {{"none", 0}};
extern "C" const uint32_t CpuFeatureFieldCount = 0;
extern "C" const FeatureRequirement CpuFeatureRequirements[] = {{0, 0}};
extern "C" const uint32_t CpuFeatureRequirementCount = 0;
