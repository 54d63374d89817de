#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/introspect.h"
#include "quorlin.h"
#include "tool/commands.h"

namespace quorlin_tool {
namespace {

const char *const kSlotNames[] = {"Function03 crc",       "Function01 search", "Function04 compare",
                                  "Function02 normalize", "Function06 move",   "Function05 powmod"};
// Indexed by QuorlinOperation - QUORLIN_XOR.
const char *const kOperations[] = {"xor", "add", "sub", "rol", "ror", "neg", "not", "inc", "dec"};
const int kWidths[] = {1, 2, 4, 8};
const char *const kVariantNames[kVariantCount] = {"scalar", "mmx",    "sse2",   "avx2", "clmul",
                                                  "adx",    "vclmul", "avx512", "ifma"};

std::string SlotName(int slot) {
  if (slot < kSlotTransform) return kSlotNames[slot];
  const int t = (slot - kSlotTransform) / 9, k = (slot - kSlotTransform) % 9;
  return std::string("Function07 ") + kOperations[k] + " width " + std::to_string(kWidths[t]);
}

void PrintFeatures(const CpuFeatures &f) {
  struct Flag {
    const char *name;
    uint8_t present;
  } const flags[] = {{"mmx", f.mmx},
                     {"sse", f.sse},
                     {"sse2", f.sse2},
                     {"3dnow", f.amd3dnow},
                     {"prefetchw", f.prefetchw},
                     {"ssse3", f.ssse3},
                     {"sse4.1", f.sse41},
                     {"pclmul", f.pclmul},
                     {"ymm-state", f.ymm_state},
                     {"avx2", f.avx2},
                     {"bmi2", f.bmi2},
                     {"adx", f.adx},
                     {"vpclmulqdq", f.vpclmulqdq},
                     {"zmm-state", f.zmm_state},
                     {"avx512", f.avx512},
                     {"avx512ifma", f.ifma},
                     {"avx512vbmi2", f.vbmi}};
  std::printf("processor:");
  for (const Flag &flag : flags) std::printf(" %s%s", flag.present ? "+" : "-", flag.name);
  std::printf("\n");
}

// What the DLL's rule makes of this processor, by the test that decided.
const char *const kVerdicts[kVerdictCount] = {
    "no CPUID: scalar defaults kept",
    "no MMX: scalar defaults kept",
    "no extended leaf 0x80000001: scalar defaults kept",
    "no 3DNow!: scalar defaults kept",
    "MMX and 3DNow! without SSE and SSE2: NormalizeMmx in slot 3, scalar defaults kept elsewhere",
    "MMX, 3DNow!, SSE and SSE2: NormalizeSse2 in slot 3, the timed slots hold the fastest",
};

void PrintRule(const CpuFeatures &f) {
  const char *verdict = kVerdicts[ThreeDNowVerdict(&f)];
  if (LiveSelectionRule() == kRuleFastestRunnable) {
    std::printf(
        "selection: native rule: each slot holds the fastest candidate this processor runs, "
        "timed at load\n");
    std::printf("  (the win32 DLL's 3DNow! rule on this processor: %s)\n", verdict);
  } else {
    std::printf("selection: 3DNow! rule: %s\n", verdict);
  }
}

std::string Ticks(int64_t cell) { return cell == INT64_MAX ? "-" : std::to_string(cell); }

// The timing jobs as attach runs them, every runnable candidate timed, into a
// table and work area of the frame's own; the live table is not touched.
void PrintTimings() {
  TimingCells cells;
  Routine chosen[kSlotCount];
  InspectSelection(cells, chosen);
  std::printf("timings (time-stamp ticks, best of the rounds; - not run here):\n");
  std::printf("  %-28s", "slot");
  for (const char *name : kVariantNames) std::printf(" %9s", name);
  std::printf("  %s\n", "fastest");
  for (int j = 0; j < kTimedJobCount; ++j) {
    const int slot = TimedJobs[j].slot;
    const Candidate *pick = FindCandidate(chosen[slot]);
    std::printf("  %2d  %-24s", slot, SlotName(slot).c_str());
    for (int variant = 0; variant < kVariantCount; ++variant) {
      std::printf(" %9s", Ticks(cells[j][variant]).c_str());
    }
    std::printf("  %s\n", pick != nullptr ? pick->name : "-");
  }
}

}  // namespace

int RunInfo(const Args &args) {
  bool timings = false;
  for (const std::string &a : args) {
    if (a != "--timings") return UsageError("info: unexpected argument '" + a + "'");
    timings = true;
  }
  // The tool links the library statically, where no loader attaches it.
  LibraryAttach(nullptr, 1, nullptr);
  const CpuFeatures features = ReadCpuFeatures();
  PrintFeatures(features);
  PrintRule(features);
  if (timings) PrintTimings();
  std::printf("slots:\n");
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *held = FindCandidate(DispatchTable[slot]);
    if (held == nullptr) continue;
    std::printf("  %2d  %-24s %s%s\n", slot, SlotName(slot).c_str(), held->name,
                held->variant == kVariantScalar ? " (default)" : "");
  }
  return 0;
}

}  // namespace quorlin_tool
