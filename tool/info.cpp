#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/disabled_features.h"
#include "frame/introspect.h"
#include "memory/masked_compare.h"
#include "quorlin.h"
#include "tool/commands.h"

namespace quorlin_tool {
namespace {

const char *const kSlotNames[] = {"Function03 crc",       "Function01 search", "Function04 compare",
                                  "Function02 normalize", "Function06 move",   "Function05 powmod"};
// Indexed by QuorlinOperation - QUORLIN_XOR.
const char *const kOperations[] = {"xor", "add", "sub", "rol", "ror", "neg", "not", "inc", "dec"};
const int kWidths[] = {1, 2, 4, 8};

std::string Lower(const char *name) {
  std::string s(name);
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string SlotName(int slot) {
  if (slot < kSlotTransform) return kSlotNames[slot];
  // The transform slots run through the nine operations for one width before the next width
  // starts. An offset of 21 gives t = 2 and k = 3, so the label is "Function07 rol width 4".
  const int t = (slot - kSlotTransform) / 9, k = (slot - kSlotTransform) % 9;
  return std::string("Function07 ") + kOperations[k] + " width " + std::to_string(kWidths[t]);
}

void PrintFeatures(const CpuFeatures &f) {
  std::printf("processor:");
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    const FeatureField &field = CpuFeatureFields[i];
    const uint8_t present = reinterpret_cast<const uint8_t *>(&f)[field.offset];
    std::printf(" %s%s", present ? "+" : "-", field.name);
  }
  if (CpuFeatureFieldCount == 0) std::printf(" no optional features (%s)", QUORLIN_ARCH_NAME);
  std::printf("\n");
}

// What QUORLIN_DISABLE took from the processor's features for the native
// selection, and the words of it that name no feature.
void PrintDisabled(const CpuFeatures &processor, const CpuFeatures &used) {
  const char *list = DisabledFeatureList();
  if (list == nullptr) return;
  std::printf("QUORLIN_DISABLE=%s: treated as absent:", list);
  int removed = 0;
  for (uint32_t i = 0; i < CpuFeatureFieldCount; ++i) {
    if (HasNamedFeature(&processor, static_cast<int>(i)) &&
        !HasNamedFeature(&used, static_cast<int>(i))) {
      std::printf(" %s", CpuFeatureFields[i].name);
      ++removed;
    }
  }
  std::printf("%s\n", removed == 0 ? " nothing" : "");
  std::vector<std::string> unknown;
  for (const char *p = list; *p != '\0';) {
    const char *end = p;
    while (*end != '\0' && *end != ',') ++end;
    std::string word(p, end);
    const size_t first = word.find_first_not_of(" \t");
    word = first == std::string::npos
               ? ""
               : word.substr(first, word.find_last_not_of(" \t") - first + 1);
    if (!word.empty() && FindFeatureName(word.data(), static_cast<uint32_t>(word.size())) < 0) {
      unknown.push_back(word);
    }
    p = *end == ',' ? end + 1 : end;
  }
  for (const std::string &word : unknown) {
    std::printf("  not a feature name, ignored: '%s'\n", word.c_str());
  }
}

void PrintRule(const CpuFeatures &f) {
  if (LiveSelectionRule() == kRuleFastestRunnable) {
    std::printf(
        "selection: native rule: each slot holds the fastest candidate this processor runs, "
        "timed at load\n");
    const char *other = OtherBuildsRule(&f);
    if (other != nullptr) {
      std::printf("  (the win32 DLL's 3DNow! rule on this processor: %s)\n", other);
    }
  } else {
    std::printf("selection: 3DNow! rule: %s\n", LiveRuleVerdict(&f));
  }
}

// INT64_MAX marks a cell that has no timing. Returning text lets a dash and a number share one
// column format.
std::string Ticks(int64_t cell) { return cell == INT64_MAX ? "-" : std::to_string(cell); }

// The timing jobs as attach runs them, every runnable candidate timed, into a
// table and work area of the frame's own; the live table is not touched. The
// rows go by slot, and a variant none of them has a candidate of here gets
// no column.
void PrintTimings() {
  TimingCells cells;
  Routine chosen[kSlotCount];
  InspectSelection(cells, chosen);
  std::vector<int> jobs(kTimedJobCount);
  for (int j = 0; j < kTimedJobCount; ++j) jobs[j] = j;
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](int a, int b) { return TimedJobs[a].slot < TimedJobs[b].slot; });
  bool shown[kVariantCount] = {};
  for (int j = 0; j < kTimedJobCount; ++j) {
    for (int variant = 0; variant < kVariantCount; ++variant) {
      if (cells[j][variant] != INT64_MAX) shown[variant] = true;
    }
  }
  std::printf("timings (%s, best of the rounds; - not run here):\n", QUORLIN_CLOCK_TICKS);
  std::printf("  %-28s", "slot");
  for (int variant = 0; variant < kVariantCount; ++variant) {
    if (shown[variant]) std::printf(" %9s", Lower(VariantNames[variant]).c_str());
  }
  std::printf("  %s\n", "fastest");
  for (int j : jobs) {
    const int slot = TimedJobs[j].slot;
    const Candidate *pick = FindCandidate(chosen[slot]);
    std::printf("  %2d  %-24s", slot, SlotName(slot).c_str());
    for (int variant = 0; variant < kVariantCount; ++variant) {
      if (shown[variant]) std::printf(" %9s", Ticks(cells[j][variant]).c_str());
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
  // The processor as it reports itself; the DLL's rule would see it so too.
  const CpuFeatures features = DecodeCpuFeatures(&LiveAttachPlatform);
  PrintFeatures(features);
  PrintDisabled(features, ReadCpuFeatures());
  PrintRule(features);
  if (timings) PrintTimings();
  std::printf("slots:\n");
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *held = FindCandidate(DispatchTable[slot]);
    if (held == nullptr) continue;
    std::printf("  %2d  %-24s %s%s\n", slot, SlotName(slot).c_str(), held->name,
                held->variant == kVariantScalar ? " (default)" : "");
  }
  // Function08 holds no slot: it calls the widest masked compare that runs.
  const MaskedCompareCandidate *masked = MaskedCompareChoice();
  std::printf("Function08 masked compare (no slot, the widest that runs): %s%s\n", masked->name,
              masked->variant == kVariantScalar ? " (default)" : "");
  return 0;
}

}  // namespace quorlin_tool
