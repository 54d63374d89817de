/*
 * Filters the candidate table by slot and by what this processor can execute, reading the
 * processor's features once, on first use, and keeping the table's order.
 */
#include "tests/support/cpu.h"

#include "frame/cpu_features.h"

namespace quorlin_test {

bool CpuCanRun(uint16_t needs) {
  static const CpuFeatures features = ReadCpuFeatures();
  return CpuFeaturesRun(&features, needs) != 0;
}

std::vector<const Candidate *> RunnableCandidates(int slot) {
  std::vector<const Candidate *> found;
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    const Candidate &c = Candidates[i];
    if (c.slot == slot && CpuCanRun(c.needs)) found.push_back(&c);
  }
  return found;
}

}  // namespace quorlin_test
