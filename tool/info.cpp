#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/attach.h"
#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "quorlin.h"
#include "tool/commands.h"

namespace quorlin_tool {
namespace {

const char *const kSlotNames[] = {"Function03 crc",       "Function01 search", "Function04 compare",
                                  "Function02 normalize", "Function06 move",   "Function05 powmod"};
const char *const kOperations[] = {"xor", "add", "sub", "rol", "ror", "neg", "not", "inc", "dec"};
const int kWidths[] = {1, 2, 4, 8};

std::string SlotName(int slot) {
  if (slot < kSlotTransform) return kSlotNames[slot];
  const int t = (slot - kSlotTransform) / 9, k = (slot - kSlotTransform) % 9;
  return std::string("Function07 ") + kOperations[k] + " width " + std::to_string(kWidths[t]);
}

void PrintFeatures() {
  const CpuFeatures f = ReadCpuFeatures();
  struct Flag {
    const char *name;
    uint8_t present;
  } const flags[] = {{"mmx", f.mmx},
                     {"sse", f.sse},
                     {"sse2", f.sse2},
                     {"3dnow", f.amd3dnow},
                     {"prefetchw", f.prefetchw}};
  std::printf("processor:");
  for (const Flag &flag : flags) std::printf(" %s%s", flag.present ? "+" : "-", flag.name);
  std::printf("\n");
}

// What attach made of this processor, by the test that decided.
const char *const kVerdicts[kVerdictCount] = {
    "no CPUID: scalar defaults kept",
    "no MMX: scalar defaults kept",
    "no extended leaf 0x80000001: scalar defaults kept",
    "no 3DNow!: scalar defaults kept",
    "MMX and 3DNow! without SSE and SSE2: NormalizeMmx in slot 3, scalar defaults kept elsewhere",
    "MMX, 3DNow!, SSE and SSE2: NormalizeSse2 in slot 3, the timed slots hold the fastest",
};

void PrintVerdict() {
  Routine scratch[kSlotCount];
  for (int slot = 0; slot < kSlotCount; ++slot) scratch[slot] = DispatchTable[slot];
  int have_mmx, have_sse2;
  const AttachVerdict verdict = DetectProcessor(&LiveAttachPlatform, scratch, Candidates,
                                                CandidateCount, &have_mmx, &have_sse2);
  std::printf("attach: %s\n", kVerdicts[verdict]);
}

std::string Ticks(int64_t cell) { return cell == INT64_MAX ? "-" : std::to_string(cell); }

// The timing jobs as attach runs them on a processor that qualifies, here on
// every candidate this processor runs, into a table and work area of the
// tool's own; the live table is not touched.
void PrintTimings() {
  const CpuFeatures features = ReadCpuFeatures();
  std::vector<Candidate> runnable;
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (CpuFeaturesRun(&features, Candidates[i].needs)) runnable.push_back(Candidates[i]);
  }
  const uint32_t count = static_cast<uint32_t>(runnable.size());
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  TimingCells cells;
  TimeCandidates(&LiveAttachPlatform, runnable.data(), count, work_area, 1, 1, cells);
  Routine chosen[kSlotCount] = {};
  for (uint8_t slot : SelectionSlots) {
    const Candidate *fallback = FindVariant(Candidates, CandidateCount, slot, kVariantScalar);
    if (fallback != nullptr) chosen[slot] = fallback->routine;
  }
  SelectFastest(cells, runnable.data(), count, chosen);
  std::printf("timings (time-stamp ticks; - not timed):\n");
  std::printf("  %-28s %10s %10s %10s  %s\n", "slot", "scalar", "mmx", "sse2", "fastest");
  for (int row = 0; row < kSelectionRows; ++row) {
    const int slot = SelectionSlots[row];
    const Candidate *pick = FindCandidate(chosen[slot]);
    std::printf("  %2d  %-24s %10s %10s %10s  %s\n", slot, SlotName(slot).c_str(),
                Ticks(cells[row][kVariantScalar]).c_str(), Ticks(cells[row][kVariantMmx]).c_str(),
                Ticks(cells[row][kVariantSse2]).c_str(), pick != nullptr ? pick->name : "-");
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
  PrintFeatures();
  PrintVerdict();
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
