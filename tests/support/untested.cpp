/*
 * Works out which candidates the run's features could not execute, files each under one missing
 * instruction set, and turns the groups into report lines.
 */
#include "tests/support/untested.h"

#include <map>
#include <utility>

namespace quorlin_test {
namespace {

struct NeedName {
  uint16_t need;
  const char *name;
};

// From the narrowest set to the widest, as enum Needs orders them.
constexpr NeedName kNeedNames[] = {
#if QUORLIN_ARCH_X86
    {kNeedsMmx, "MMX"},           {kNeedsPrefetch, "3DNow! PREFETCH"},
    {kNeedsSse2, "SSE2"},         {kNeedsAvx2, "AVX2"},
    {kNeedsClmul, "PCLMULQDQ"},   {kNeedsAdx, "BMI2 and ADX"},
    {kNeedsVclmul, "VPCLMULQDQ"}, {kNeedsAvx512, "AVX-512"},
    {kNeedsIfma, "AVX-512 IFMA"}, {kNeedsVbmi, "AVX-512 VBMI and VBMI2"},
#elif QUORLIN_ARCH_AARCH64
    {kNeedsNeon, "Advanced SIMD"}, {kNeedsPmull, "PMULL"}, {kNeedsSha3, "SHA3"}, {kNeedsSve, "SVE"},
    {kNeedsSve2, "SVE2"},
#else
    {kNeedsNothing, "nothing"},
#endif
};

}  // namespace

std::vector<std::string> UntestedCandidates(const Candidate *candidates, uint32_t count,
                                            const CpuFeatures &processor, const CpuFeatures &used) {
  // Keyed by the position in kNeedNames, then whether the processor has it.
  std::map<std::pair<int, bool>, std::string> groups;
  for (uint32_t i = 0; i < count; ++i) {
    const Candidate &c = candidates[i];
    int widest = -1;
    // There is no early exit, so the last missing set in table order wins: on x86, a candidate
    // lacking both AVX2 (index 3) and ADX (index 5) ends with widest at 5.
    for (int n = 0; n < static_cast<int>(sizeof kNeedNames / sizeof kNeedNames[0]); ++n) {
      const uint16_t need = kNeedNames[n].need;
      if ((c.needs & need) != 0 && !CpuFeaturesRun(&used, need)) widest = n;
    }
    // Still -1 when no listed set the candidate needs is missing from the run, so it gets no line.
    if (widest < 0) continue;
    const bool on_processor = CpuFeaturesRun(&processor, kNeedNames[widest].need) != 0;
    // Each name brings its own leading space, which is why the labels below end in a bare colon.
    groups[{widest, on_processor}] += std::string(" ") + c.name;
  }
  std::vector<std::string> lines;
  // The map iterates by table position, so lines run from the narrowest set to the widest, with
  // names in candidate order.
  for (const auto &[key, names] : groups) {
    lines.push_back(std::string(kNeedNames[key.first].name) +
                    (key.second ? ": removed by QUORLIN_DISABLE:" : ": not on this processor:") +
                    names);
  }
  return lines;
}

}  // namespace quorlin_test
