// The candidates a run on a processor cannot test, grouped by the
// instruction set they lack and why it is missing.
#ifndef QUORLIN_TESTS_SUPPORT_UNTESTED_H
#define QUORLIN_TESTS_SUPPORT_UNTESTED_H

#include <string>
#include <vector>

#include "frame/candidates.h"
#include "frame/cpu_features.h"

namespace quorlin_test {

// One line per reason, for example
//   "AVX-512 IFMA: not on this processor: PowModIfma"
//   "MMX: removed by QUORLIN_DISABLE: SearchMmx CompareMmx ..."
// `processor` is what the processor reports, `used` what the run used (less
// QUORLIN_DISABLE). A candidate lacking several sets counts under the widest.
std::vector<std::string> UntestedCandidates(const Candidate *candidates, uint32_t count,
                                            const CpuFeatures &processor, const CpuFeatures &used);

}  // namespace quorlin_test

#endif
