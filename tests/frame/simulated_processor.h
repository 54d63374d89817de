// Processors simulated on this machine: the feature answers are replaced,
// the clock and the priority stay live.
#ifndef QUORLIN_TESTS_FRAME_SIMULATED_PROCESSOR_H
#define QUORLIN_TESTS_FRAME_SIMULATED_PROCESSOR_H

#include <vector>

#include "frame/attach.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace quorlin_test {

#if QUORLIN_ARCH_X86
inline int CpuidExists() { return 1; }

// XCR0 with the x87, SSE and YMM state enabled.
inline uint64_t YmmStateEnabled(uint32_t) { return 7; }

// MMX, SSE and SSE2 in leaf 1; 3DNow! in leaf 0x80000001.
inline CpuidRegisters TimedProcessorCpuid(uint32_t leaf, uint32_t) {
  CpuidRegisters r = {};
  if (leaf == 1) r.edx = (1u << 23) | (1u << 25) | (1u << 26);
  if (leaf == 0x80000000u) r.eax = 0x80000008u;
  if (leaf == 0x80000001u) r.edx = 1u << 31;
  return r;
}

inline AttachPlatform OnTimedProcessor(AttachPlatform platform) {
  platform.probe.id_bit_toggles = CpuidExists;
  platform.probe.cpuid = TimedProcessorCpuid;
  platform.probe.xgetbv = YmmStateEnabled;
  return platform;
}

// An attach on the DLL's rule into a table and work area of the caller's.
inline AttachContext ThreeDNowAttach(const AttachPlatform *platform, Routine *table,
                                     const Candidate *list, uint32_t count, uint8_t *work_area) {
  return {platform, list, count, kRuleThreeDNow, table, work_area, 0};
}
#endif

// Every candidate of the list that this machine runs: whatever the simulated
// processor claims, nothing this one lacks is executed.
inline std::vector<Candidate> RunnableCandidateList() {
  std::vector<Candidate> list;
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (CpuCanRun(Candidates[i].needs)) list.push_back(Candidates[i]);
  }
  return list;
}

}  // namespace quorlin_test

#endif
