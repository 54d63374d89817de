#include "frame/disabled_features.h"

#if !defined(_WIN32)
#include <stdlib.h>
#endif

namespace {

using Flag = uint8_t CpuFeatures::*;

struct NamedFeature {
  const char *name;
  Flag flag;
  // Bits of further features (by index) that go with this one.
  uint32_t takes;
};

constexpr uint32_t Bit(int index) { return uint32_t{1} << index; }

enum : int {
  kMmx,
  kSse,
  kSse2,
  k3dNow,
  kPrefetchw,
  kSsse3,
  kSse41,
  kPclmul,
  kYmmState,
  kAvx2,
  kBmi2,
  kAdx,
  kVpclmulqdq,
  kZmmState,
  kAvx512,
  kIfma,
};

constexpr NamedFeature kFeatures[kFeatureNameCount] = {
    {"mmx", &CpuFeatures::mmx, 0},
    {"sse", &CpuFeatures::sse, 0},
    {"sse2", &CpuFeatures::sse2, 0},
    {"3dnow", &CpuFeatures::amd3dnow, 0},
    {"prefetchw", &CpuFeatures::prefetchw, 0},
    {"ssse3", &CpuFeatures::ssse3, 0},
    {"sse4.1", &CpuFeatures::sse41, 0},
    {"pclmul", &CpuFeatures::pclmul, 0},
    {"ymm-state", &CpuFeatures::ymm_state,
     Bit(kAvx2) | Bit(kVpclmulqdq) | Bit(kZmmState) | Bit(kAvx512) | Bit(kIfma)},
    {"avx2", &CpuFeatures::avx2, 0},
    {"bmi2", &CpuFeatures::bmi2, 0},
    {"adx", &CpuFeatures::adx, 0},
    {"vpclmulqdq", &CpuFeatures::vpclmulqdq, 0},
    {"zmm-state", &CpuFeatures::zmm_state, Bit(kAvx512) | Bit(kIfma)},
    {"avx512", &CpuFeatures::avx512, Bit(kIfma)},
    {"avx512ifma", &CpuFeatures::ifma, 0},
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" {

const char *const FeatureNames[kFeatureNameCount] = {
    kFeatures[0].name,  kFeatures[1].name,  kFeatures[2].name,  kFeatures[3].name,
    kFeatures[4].name,  kFeatures[5].name,  kFeatures[6].name,  kFeatures[7].name,
    kFeatures[8].name,  kFeatures[9].name,  kFeatures[10].name, kFeatures[11].name,
    kFeatures[12].name, kFeatures[13].name, kFeatures[14].name, kFeatures[15].name,
};

int FindFeatureName(const char *word, uint32_t length) {
  for (int i = 0; i < kFeatureNameCount; ++i) {
    const char *name = kFeatures[i].name;
    uint32_t n = 0;
    while (n < length && name[n] != '\0' && name[n] == word[n]) ++n;
    if (n == length && name[n] == '\0') return i;
  }
  return -1;
}

int HasNamedFeature(const CpuFeatures *features, int index) {
  return features->*kFeatures[index].flag != 0;
}

void DisableNamedFeatures(CpuFeatures *features, const char *list) {
  uint32_t cleared = 0;
  for (const char *p = list; *p != '\0';) {
    while (IsSpace(*p)) ++p;
    const char *end = p;
    while (*end != '\0' && *end != ',') ++end;
    const char *last = end;
    while (last > p && IsSpace(last[-1])) --last;
    const int index = FindFeatureName(p, static_cast<uint32_t>(last - p));
    if (index >= 0) cleared |= Bit(index) | kFeatures[index].takes;
    p = *end == ',' ? end + 1 : end;
  }
  for (int i = 0; i < kFeatureNameCount; ++i) {
    if (cleared & Bit(i)) features->*kFeatures[i].flag = 0;
  }
}

const char *DisabledFeatureList(void) {
#if defined(_WIN32)
  return nullptr;
#else
  return getenv("QUORLIN_DISABLE");
#endif
}

}  // extern "C"
