// Which candidates this processor can run, and calling them by their own type.
#ifndef QUORLIN_TESTS_SUPPORT_CPU_H
#define QUORLIN_TESTS_SUPPORT_CPU_H

#include <string>
#include <vector>

#include "frame/candidates.h"

namespace quorlin_test {

// True when this processor executes every instruction set in `needs`.
bool CpuCanRun(uint16_t needs);

// Every candidate of the slot that this processor can run, default first.
std::vector<const Candidate *> RunnableCandidates(int slot);

// True when the candidate's own memory accesses are inline assembly, which
// no sanitizer sees: every MMX routine and the MULX/ADX kernels (PowModAdx,
// and PowModIfma, which runs on them). The sanitizer test runs keep these out
// with QUORLIN_DISABLE=mmx,adx; the other builds test them.
bool WrittenInAssembly(const Candidate &candidate);

// True for the scalar routines whose string moves and stores (`rep movsq`,
// `rep stosl`) or limb products are inline assembly on x86-64, unless the
// build defines QUORLIN_PLAIN_SCALAR, which gives them plain C++ forms. They
// are every slot's default and cannot be kept out.
bool ScalarInAssembly(const Candidate &candidate);

template <typename RoutineType>
RoutineType As(const Candidate *candidate) {
  return reinterpret_cast<RoutineType>(candidate->routine);
}

// For parameterised tests over candidates: the candidate's name as the suffix.
// INSTANTIATE_TEST_SUITE_P(All, Suite, ValuesIn(RunnableCandidates(slot)), CandidateName);
template <typename ParamInfo>
std::string CandidateName(const ParamInfo &info) {
  return info.param->name;
}

}  // namespace quorlin_test

#endif
