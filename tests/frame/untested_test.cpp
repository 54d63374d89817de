// The summary of what a run could not test, on simulated processors.
#include "tests/support/untested.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlin_test {
namespace {

#if QUORLIN_ARCH_X86
// Checks the lines that UntestedCandidates returns for a fixed candidate list, given the features
// a processor has and those left in use. The tests build both sets from Haswell() and pass them
// through Untested(), so the results don't depend on the machine running them. The routine
// pointers are null because only names, slots, variants and needs matter here.
const Candidate kList[] = {
    {kSlotMove, kVariantScalar, kNeedsNothing, "MoveScalar", nullptr},
    {kSlotMove, kVariantMmx, kNeedsMmx | kNeedsPrefetch, "MoveMmx", nullptr},
    {kSlotMove, kVariantAvx2, kNeedsAvx2, "MoveAvx2", nullptr},
    {kSlotCrc, kVariantVclmul, kNeedsVclmul | kNeedsAvx2 | kNeedsClmul, "TwoLaneCrcVclmul",
     nullptr},
    {kSlotPowMod, kVariantAdx, kNeedsAdx, "PowModAdx", nullptr},
    {kSlotPowMod, kVariantIfma, kNeedsIfma | kNeedsAdx, "PowModIfma", nullptr},
    {kSlotTransform, kVariantAvx512, kNeedsAvx512, "XorBAvx512", nullptr},
    {kSlotTransform + 1, kVariantAvx512, kNeedsAvx512, "AddBAvx512", nullptr},
};

// A Haswell-like processor: AVX2 and BMI2, no ADX, no AVX-512; MMX without 3DNow!.
CpuFeatures Haswell() {
  // Zeroing first makes each feature not set below count as absent, among them ADX, VPCLMULQDQ,
  // AVX-512 and IFMA.
  CpuFeatures f = {};
  f.cpuid = f.extended_leaf = f.mmx = f.sse = f.sse2 = f.ssse3 = f.sse41 = f.pclmul = 1;
  f.ymm_state = f.avx2 = f.bmi2 = f.prefetchw = 1;
  return f;
}

// Argument order matters: a feature in processor but not in used is reported as removed, one in
// neither as not on this processor.
std::vector<std::string> Untested(const CpuFeatures &processor, const CpuFeatures &used) {
  return UntestedCandidates(kList, sizeof kList / sizeof kList[0], processor, used);
}

TEST(Untested, NamesEachMissingSetWidestFirstWithItsCandidates) {
  const CpuFeatures haswell = Haswell();
  // PowModIfma lacks both IFMA and ADX but is expected once, under IFMA. The two AVX-512
  // candidates share one line, in list order.
  EXPECT_EQ(Untested(haswell, haswell),
            (std::vector<std::string>{"BMI2 and ADX: not on this processor: PowModAdx",
                                      "VPCLMULQDQ: not on this processor: TwoLaneCrcVclmul",
                                      "AVX-512: not on this processor: XorBAvx512 AddBAvx512",
                                      "AVX-512 IFMA: not on this processor: PowModIfma"}));
}

TEST(Untested, TellsWhatQuorlinDisableRemovedFromWhatIsMissing) {
  const CpuFeatures haswell = Haswell();
  CpuFeatures used = haswell;
  // TwoLaneCrcVclmul also needs AVX2, yet its expected reason stays the missing VPCLMULQDQ.
  used.mmx = used.avx2 = 0;
  EXPECT_EQ(Untested(haswell, used),
            (std::vector<std::string>{"MMX: removed by QUORLIN_DISABLE: MoveMmx",
                                      "AVX2: removed by QUORLIN_DISABLE: MoveAvx2",
                                      "BMI2 and ADX: not on this processor: PowModAdx",
                                      "VPCLMULQDQ: not on this processor: TwoLaneCrcVclmul",
                                      "AVX-512: not on this processor: XorBAvx512 AddBAvx512",
                                      "AVX-512 IFMA: not on this processor: PowModIfma"}));
}

TEST(Untested, SaysNothingWhereEverythingRuns) {
  CpuFeatures all = Haswell();
  // With these five added, every need in kList is met.
  all.adx = all.vpclmulqdq = all.zmm_state = all.avx512 = all.ifma = 1;
  EXPECT_TRUE(Untested(all, all).empty());
}
#endif

}  // namespace
}  // namespace quorlin_test
