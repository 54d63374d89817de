#include <cstdio>
#include <string>

#include "frame/candidates.h"
#include "frame/cpu_features.h"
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

}  // namespace

int RunInfo(const Args &args) {
  if (!args.empty()) return UsageError("info: unexpected argument '" + args[0] + "'");
  PrintFeatures();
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
