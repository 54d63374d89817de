// QUORLIN_DISABLE on any processor family: the family names its features
// (CpuFeatureFields) and says which exist only through another
// (CpuFeatureRequirements); the list is read here, once per live read.
#include "frame/disabled_features.h"

#if !defined(_WIN32)
#include <stdlib.h>
#endif

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

uint8_t *Field(CpuFeatures *features, size_t offset) {
  return reinterpret_cast<uint8_t *>(features) + offset;
}

}  // namespace

extern "C" {

int FindFeatureName(const char *word, uint32_t length) {
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    const char *name = CpuFeatureFields[i].name;
    uint32_t n = 0;
    while (n < length && name[n] != '\0' && name[n] == word[n]) ++n;
    if (n == length && name[n] == '\0') return static_cast<int>(i);
  }
  return -1;
}

int HasNamedFeature(const CpuFeatures *features, int index) {
  return reinterpret_cast<const uint8_t *>(features)[CpuFeatureFields[index].offset] != 0;
}

void DisableNamedFeatures(CpuFeatures *features, const char *list) {
  for (const char *p = list; *p != '\0';) {
    while (IsSpace(*p)) ++p;
    const char *end = p;
    while (*end != '\0' && *end != ',') ++end;
    const char *last = end;
    while (last > p && IsSpace(last[-1])) --last;
    const int index = FindFeatureName(p, static_cast<uint32_t>(last - p));
    if (index >= 0) *Field(features, CpuFeatureFields[index].offset) = 0;
    p = *end == ',' ? end + 1 : end;
  }
  // A feature whose requirement is gone goes too, and may take others.
  for (bool changed = true; changed;) {
    changed = false;
    for (uint32_t i = 0; i < CpuFeatureRequirementCount; ++i) {
      const FeatureRequirement &r = CpuFeatureRequirements[i];
      uint8_t *feature = Field(features, r.feature);
      if (*feature != 0 && *Field(features, r.requirement) == 0) {
        *feature = 0;
        changed = true;
      }
    }
  }
}

const char *DisabledFeatureList(void) {
#if defined(_WIN32)
  return nullptr;
#else
  return getenv("QUORLIN_DISABLE");
#endif
}

CpuFeatures ReadCpuFeatures(void) {
  CpuFeatures f = DecodeCpuFeatures(&LiveAttachPlatform);
  const char *disabled = DisabledFeatureList();
  if (disabled != nullptr) DisableNamedFeatures(&f, disabled);
  return f;
}

}  // extern "C"
