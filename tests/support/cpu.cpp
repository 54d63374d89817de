/*
 * Picks out the candidates of a slot that this processor can run, and tells from requirement bits
 * or names which are inline assembly.
 */
#include "tests/support/cpu.h"

#include <cstring>

#include "frame/cpu_features.h"

namespace quorlin_test {

bool CpuCanRun(uint16_t needs) {
  // Read once, on the first call, and reused by every later one.
  static const CpuFeatures features = ReadCpuFeatures();
  return CpuFeaturesRun(&features, needs) != 0;
}

std::vector<const Candidate *> RunnableCandidates(int slot) {
  std::vector<const Candidate *> found;
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    const Candidate &c = Candidates[i];
    // Table order carries over, so the default comes first only if Candidates lists it first.
    if (c.slot == slot && CpuCanRun(c.needs)) found.push_back(&c);
  }
  return found;
}

bool WrittenInAssembly([[maybe_unused]] const Candidate &candidate) {
#if QUORLIN_ARCH_X86
  return (candidate.needs & (kNeedsMmx | kNeedsAdx)) != 0;
#else
  return false;
#endif
}

bool ScalarInAssembly([[maybe_unused]] const Candidate &candidate) {
#if defined(__x86_64__) && !(defined(QUORLIN_PLAIN_SCALAR) && QUORLIN_PLAIN_SCALAR)
  // Matched by exact name, so a renamed routine would silently give false.
  for (const char *name : {"MoveScalar", "SearchScalar", "NormalizeScalar", "PowModScalar"}) {
    if (std::strcmp(candidate.name, name) == 0) return true;
  }
#endif
  return false;
}

}  // namespace quorlin_test
