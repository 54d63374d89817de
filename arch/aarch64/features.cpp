// AArch64 features from the auxiliary vector: the kernel reports what the
// processor has and the system enables, so no instruction is tried.
#include <sys/auxv.h>

#include "frame/cpu_features.h"

#if !QUORLIN_ARCH_AARCH64
#error "arch/aarch64 is built for AArch64 targets only"
#endif

namespace {

// The kernel's bit numbers (asm/hwcap.h), spelled out so that an older
// C library's headers do not decide what can be read.
constexpr unsigned long kAtHwcap = 16, kAtHwcap2 = 26;
constexpr unsigned long kAsimd = 1ul << 1, kAes = 1ul << 3, kPmull = 1ul << 4, kCrc32 = 1ul << 7,
                        kSha3 = 1ul << 17, kSve = 1ul << 22;
constexpr unsigned long kSve2 = 1ul << 1;  // in AT_HWCAP2

constexpr uint8_t Has(unsigned long word, unsigned long bit) { return (word & bit) != 0; }

}  // namespace

extern "C" CpuFeatures DecodeCpuFeatures(const AttachPlatform *platform) {
  const unsigned long hwcap = platform->probe.hwcap(kAtHwcap);
  const unsigned long hwcap2 = platform->probe.hwcap(kAtHwcap2);
  CpuFeatures f = {};
  f.asimd = Has(hwcap, kAsimd);
  f.aes = Has(hwcap, kAes);
  f.pmull = Has(hwcap, kPmull);
  f.crc32 = Has(hwcap, kCrc32);
  f.sha3 = Has(hwcap, kSha3);
  f.sve = Has(hwcap, kSve);
  f.sve2 = f.sve && Has(hwcap2, kSve2);
  return f;
}

extern "C" int CpuFeaturesRun(const CpuFeatures *f, uint16_t needs) {
  if ((needs & kNeedsNeon) && !f->asimd) return 0;
  if ((needs & kNeedsPmull) && !f->pmull) return 0;
  if ((needs & kNeedsSha3) && !f->sha3) return 0;
  if ((needs & kNeedsSve) && !f->sve) return 0;
  if ((needs & kNeedsSve2) && !f->sve2) return 0;
  return 1;
}

#define FIELD(name, field) \
  { name, offsetof(CpuFeatures, field) }
extern "C" const FeatureField CpuFeatureFields[] = {
    FIELD("asimd", asimd), FIELD("aes", aes), FIELD("pmull", pmull), FIELD("crc32", crc32),
    FIELD("sha3", sha3),   FIELD("sve", sve), FIELD("sve2", sve2),
};
#undef FIELD
extern "C" const uint32_t CpuFeatureFieldCount =
    sizeof CpuFeatureFields / sizeof CpuFeatureFields[0];

// SVE2 is read only where SVE is; the other features stand on their own.
extern "C" const FeatureRequirement CpuFeatureRequirements[] = {
    {offsetof(CpuFeatures, sve2), offsetof(CpuFeatures, sve)},
};
extern "C" const uint32_t CpuFeatureRequirementCount =
    sizeof CpuFeatureRequirements / sizeof CpuFeatureRequirements[0];
