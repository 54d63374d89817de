#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace quorlin_test {
namespace {

bool EndsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Each slot that has candidates has exactly one scalar default, which the
// table holds at load, and vector names carry their variant's ending.
TEST(Candidates, EverySlotHasOneDefaultHeldByTheTable) {
  std::set<int> slots, defaults;
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    const Candidate &c = Candidates[i];
    ASSERT_LT(c.slot, kSlotCount) << c.name;
    slots.insert(c.slot);
    if (c.variant == kVariantScalar) {
      EXPECT_TRUE(defaults.insert(c.slot).second) << "two defaults for slot " << int{c.slot};
      EXPECT_EQ(DispatchTable[c.slot], c.routine) << c.name;
      EXPECT_EQ(c.needs, kNeedsNothing) << c.name;
    } else {
      EXPECT_TRUE(EndsWith(c.name, VariantNames[c.variant])) << c.name;
#if QUORLIN_ARCH_AARCH64
      // PowModMul64's MUL and UMULH are in every AArch64 processor.
      const bool base_set = c.variant == kVariantMul64;
#else
      const bool base_set = false;
#endif
      EXPECT_TRUE(base_set || c.needs != kNeedsNothing) << c.name;
    }
    EXPECT_EQ(FindCandidate(c.routine), &c);
  }
  EXPECT_EQ(slots, defaults);
  EXPECT_EQ(FindCandidate(nullptr), nullptr);
}

TEST(WorkArea, IsSixteenByteAligned) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(WorkArea) % 16, 0u);
  EXPECT_EQ(sizeof WorkArea, 2052u);
}

#if !defined(_WIN32)  // the DLL's entry point is tested through the loaded DLL
// Reasons other than 1 leave the table and the work area alone. Reason 1
// leaves every slot with a candidate of its own that this processor runs,
// and a second call with reason 1 changes nothing.
TEST(LibraryAttach, ReturnsTrueForEveryReasonAndChangesSlotsOnlyForReasonOne) {
  Routine before[kSlotCount];
  std::memcpy(before, DispatchTable, sizeof before);
  std::vector<uint8_t> work_area(WorkArea, WorkArea + kWorkAreaSize);
  for (uint32_t reason : {0u, 2u, 3u}) {
    EXPECT_EQ(LibraryAttach(nullptr, reason, nullptr), 1) << reason;
    EXPECT_EQ(std::memcmp(before, DispatchTable, sizeof before), 0) << reason;
    EXPECT_TRUE(std::equal(work_area.begin(), work_area.end(), WorkArea)) << reason;
  }
  EXPECT_EQ(LibraryAttach(nullptr, 1, nullptr), 1);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *held = FindCandidate(DispatchTable[slot]);
    ASSERT_NE(held, nullptr) << "slot " << slot;
    EXPECT_EQ(held->slot, slot) << held->name;
    EXPECT_TRUE(CpuCanRun(held->needs)) << held->name;
  }
  std::memcpy(before, DispatchTable, sizeof before);
  work_area.assign(WorkArea, WorkArea + kWorkAreaSize);
  EXPECT_EQ(LibraryAttach(nullptr, 1, nullptr), 1);
  EXPECT_EQ(std::memcmp(before, DispatchTable, sizeof before), 0);
  EXPECT_TRUE(std::equal(work_area.begin(), work_area.end(), WorkArea));
}
#endif

}  // namespace
}  // namespace quorlin_test
