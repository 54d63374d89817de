// x86 features: CPUID leaves 0, 1, 7, 0x80000000 and 0x80000001, and XCR0
// for the system's register state.
#include "frame/cpu_features.h"

#if !QUORLIN_ARCH_X86
#error "arch/x86 is built for x86 targets only"
#endif

namespace {

constexpr bool Bit(uint32_t word, int bit) { return ((word >> bit) & 1) != 0; }

}  // namespace

extern "C" CpuFeatures DecodeCpuFeatures(const AttachPlatform *platform) {
  const ProcessorProbe *probe = &platform->probe;
  CpuFeatures f = {};
  if (!probe->id_bit_toggles()) return f;
  f.cpuid = 1;
  const uint32_t highest = probe->cpuid(0, 0).eax;
  // Every processor with CPUID answers leaf 1.
  const CpuidRegisters leaf1 = probe->cpuid(1, 0);
  f.mmx = Bit(leaf1.edx, 23);
  f.sse = Bit(leaf1.edx, 25);
  f.sse2 = Bit(leaf1.edx, 26);
  f.pclmul = Bit(leaf1.ecx, 1);
  f.ssse3 = Bit(leaf1.ecx, 9);
  f.sse41 = Bit(leaf1.ecx, 19);
  // The processor may have AVX2 while the system saves no YMM state on a
  // switch: XCR0 bits 1 (SSE) and 2 (YMM) say it does. XGETBV itself faults
  // unless the system set OSXSAVE.
  if (Bit(leaf1.ecx, 27) && Bit(leaf1.ecx, 28)) {
    const uint64_t xcr0 = probe->xgetbv(0);
    f.ymm_state = (xcr0 & 6) == 6;
    // AVX-512 needs bits 5 (opmask), 6 (ZMM_Hi256) and 7 (Hi16_ZMM) as well.
    f.zmm_state = (xcr0 & 0xE6) == 0xE6;
  }
  // Past the highest basic leaf, CPUID answers with some other leaf's values.
  if (highest >= 7) {
    const CpuidRegisters leaf7 = probe->cpuid(7, 0);
    f.avx2 = f.ymm_state && Bit(leaf7.ebx, 5);
    f.bmi2 = Bit(leaf7.ebx, 8);
    f.adx = Bit(leaf7.ebx, 19);
    // Its 256-bit form, the one used here, keeps YMM registers as AVX2 does.
    f.vpclmulqdq = f.ymm_state && Bit(leaf7.ecx, 10);
    f.avx512 = f.zmm_state && Bit(leaf7.ebx, 16) && Bit(leaf7.ebx, 30);
    f.ifma = f.zmm_state && Bit(leaf7.ebx, 16) && Bit(leaf7.ebx, 21);
    // The byte permutes and compress come with F and BW on every processor
    // that has them, as does POPCNT; each is tested all the same.
    f.vbmi = f.avx512 && Bit(leaf7.ecx, 1) && Bit(leaf7.ecx, 6) && Bit(leaf1.ecx, 23);
  }
  if (probe->cpuid(0x80000000u, 0).eax > 0x80000000u) {
    f.extended_leaf = 1;
    const CpuidRegisters extended = probe->cpuid(0x80000001u, 0);
    f.amd3dnow = Bit(extended.edx, 31);
    f.prefetchw = Bit(extended.ecx, 8);
  }
  return f;
}

extern "C" int CpuFeaturesRun(const CpuFeatures *f, uint16_t needs) {
  if ((needs & kNeedsMmx) && !f->mmx) return 0;
  if ((needs & kNeedsSse2) && !f->sse2) return 0;
  if ((needs & kNeedsPrefetch) && !f->amd3dnow && !f->prefetchw) return 0;
  if ((needs & kNeedsAvx2) && !f->avx2) return 0;
  if ((needs & kNeedsClmul) && !(f->pclmul && f->ssse3 && f->sse41)) return 0;
  if ((needs & kNeedsAdx) && !(f->bmi2 && f->adx)) return 0;
  if ((needs & kNeedsVclmul) && !f->vpclmulqdq) return 0;
  if ((needs & kNeedsAvx512) && !f->avx512) return 0;
  if ((needs & kNeedsIfma) && !f->ifma) return 0;
  if ((needs & kNeedsVbmi) && !(f->vbmi && f->bmi2)) return 0;
  return 1;
}

#define FIELD(name, field) \
  { name, offsetof(CpuFeatures, field) }
extern "C" const FeatureField CpuFeatureFields[] = {
    FIELD("mmx", mmx),
    FIELD("sse", sse),
    FIELD("sse2", sse2),
    FIELD("3dnow", amd3dnow),
    FIELD("prefetchw", prefetchw),
    FIELD("ssse3", ssse3),
    FIELD("sse4.1", sse41),
    FIELD("pclmul", pclmul),
    FIELD("ymm-state", ymm_state),
    FIELD("avx2", avx2),
    FIELD("bmi2", bmi2),
    FIELD("adx", adx),
    FIELD("vpclmulqdq", vpclmulqdq),
    FIELD("zmm-state", zmm_state),
    FIELD("avx512", avx512),
    FIELD("avx512ifma", ifma),
    FIELD("avx512vbmi2", vbmi),
};
#undef FIELD
extern "C" const uint32_t CpuFeatureFieldCount =
    sizeof CpuFeatureFields / sizeof CpuFeatureFields[0];

// The YMM state carries AVX2, VPCLMULQDQ and the ZMM state; the ZMM state
// carries AVX-512 and IFMA; IFMA's instructions are AVX-512 F ones, and
// VBMI's and VBMI2's come with F and BW.
#define REQUIRES(feature, requirement) \
  { offsetof(CpuFeatures, feature), offsetof(CpuFeatures, requirement) }
extern "C" const FeatureRequirement CpuFeatureRequirements[] = {
    REQUIRES(avx2, ymm_state),   REQUIRES(vpclmulqdq, ymm_state), REQUIRES(zmm_state, ymm_state),
    REQUIRES(avx512, zmm_state), REQUIRES(ifma, zmm_state),       REQUIRES(ifma, avx512),
    REQUIRES(vbmi, avx512),
};
#undef REQUIRES
extern "C" const uint32_t CpuFeatureRequirementCount =
    sizeof CpuFeatureRequirements / sizeof CpuFeatureRequirements[0];
