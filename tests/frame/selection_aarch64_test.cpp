// The native rule on simulated AArch64 processors, through the platform
// seam: the kernel's feature words are the test's, and a candidate list of
// the test's own, with rows of AArch64's variant kinds, whose routines
// advance a virtual clock by their cost.
#include "arch/arch.h"

// The processors simulated here answer getauxval: AArch64 builds only.
#if QUORLIN_ARCH_AARCH64
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/attach.h"
#include "frame/dispatch.h"
#include "tests/frame/fake_candidates.h"

namespace quorlin_test {
namespace {

constexpr uint8_t kXorB = QUORLIN_TRANSFORM_SLOT(0, QUORLIN_XOR);
constexpr uint8_t kRorQ = QUORLIN_TRANSFORM_SLOT(3, QUORLIN_ROR);

// Grouped by slot, simpler rows first, as the real list is.
constexpr FakeRow kRows[] = {
    {kSlotCrc, kVariantScalar, kNeedsNothing, 9},
    {kSlotCrc, kVariantPmull, kNeedsPmull, 2},
    {kSlotCrc, kVariantEor3, kNeedsPmull | kNeedsSha3, 1},  // fastest where it runs
    {kSlotSearch, kVariantScalar, kNeedsNothing, 4},
    {kSlotSearch, kVariantNeon, kNeedsNeon, 2},
    {kSlotCompare, kVariantScalar, kNeedsNothing, 3},
    {kSlotCompare, kVariantNeon, kNeedsNeon, 3},  // ties the default: the default stays
    {kSlotNormalize, kVariantScalar, kNeedsNothing, 0},
    {kSlotNormalize, kVariantNeon, kNeedsNeon, 0},
    {kSlotMove, kVariantScalar, kNeedsNothing, 5},
    {kSlotMove, kVariantNeon, kNeedsNeon, 1},
    {kSlotPowMod, kVariantScalar, kNeedsNothing, 0},
    {kSlotPowMod, kVariantMul64, kNeedsNothing, 0},
    {kXorB, kVariantScalar, kNeedsNothing, 2},
    {kXorB, kVariantNeon, kNeedsNeon, 1},
    {kRorQ, kVariantScalar, kNeedsNothing, 1},  // alone: never timed
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

// AT_HWCAP bits: ASIMD, AES, PMULL, CRC32, SHA3, SVE; AT_HWCAP2: SVE2.
constexpr unsigned long kAsimd = 1ul << 1, kAes = 1ul << 3, kPmull = 1ul << 4, kCrc32 = 1ul << 7,
                        kSha3 = 1ul << 17, kSve = 1ul << 22;
constexpr unsigned long kSve2 = 1ul << 1;

struct Processor {
  const char *name;
  unsigned long hwcap, hwcap2;
  CpuFeatures features;  // asimd, aes, pmull, crc32, sha3, sve, sve2
  // What the native rule leaves in each listed slot.
  std::map<uint8_t, uint8_t> native;
};

void PrintTo(const Processor &p, std::ostream *os) { *os << p.name; }

struct Simulation {
  const Processor *processor = nullptr;
  int64_t now = 1000;
  int raised = 0;
  bool called_outside_timing = false;
  size_t calls_of[kRowCount] = {};
};
Simulation sim;

unsigned long SimHwcap(unsigned long type) {
  if (type == 16) return sim.processor->hwcap;
  if (type == 26) return sim.processor->hwcap2;
  ADD_FAILURE() << "getauxval(" << type << ")";
  return 0;
}
uint64_t SimReadClock() { return static_cast<uint64_t>(sim.now); }
int32_t SimRaise() {
  ++sim.raised;
  return 0;
}
void SimRestore(int32_t) { --sim.raised; }

constexpr AttachPlatform kPlatform = {{SimHwcap}, SimReadClock, SimRaise, SimRestore};

void Record(size_t row, const void *, const void *, uint32_t) {
  sim.called_outside_timing = sim.called_outside_timing || sim.raised != 1;
  ++sim.calls_of[row];
  sim.now += kRows[row].cost;
}

using Fakes = FakeCandidates<kRows, Record>;
const std::vector<Candidate> &FakeList() { return Fakes::List(); }
Routine RoutineOf(uint8_t slot, uint8_t variant) { return Fakes::RoutineOf(slot, variant); }

// NEON everywhere it wins; the CRC as the processor's multiplies allow; the
// exponentiation in 64-bit limbs on every processor (the base instruction set).
std::map<uint8_t, uint8_t> WithCrc(uint8_t crc) {
  return {{kSlotCrc, crc},
          {kSlotSearch, kVariantNeon},
          {kSlotCompare, kVariantScalar},
          {kSlotNormalize, kVariantNeon},
          {kSlotMove, kVariantNeon},
          {kSlotPowMod, kVariantMul64},
          {kXorB, kVariantNeon},
          {kRorQ, kVariantScalar}};
}

const Processor kProcessors[] = {
    // qemu's "max": every extension.
    {"Max",
     kAsimd | kAes | kPmull | kCrc32 | kSha3 | kSve,
     kSve2,
     {1, 1, 1, 1, 1, 1, 1},
     WithCrc(kVariantEor3)},
    // Cortex-A72 with the crypto extension: PMULL, no SHA3, no SVE.
    {"Sha3Absent",
     kAsimd | kAes | kPmull | kCrc32,
     0,
     {1, 1, 1, 1, 0, 0, 0},
     WithCrc(kVariantPmull)},
    // SHA3 without PMULL (no crypto extension's multiplies): EOR3 alone is no use.
    {"PmullAbsent", kAsimd | kCrc32 | kSha3, 0, {1, 0, 0, 1, 1, 0, 0}, WithCrc(kVariantScalar)},
    // SVE2's bit without SVE's counts for nothing.
    {"Sve2BitWithoutSve", kAsimd | kPmull, kSve2, {1, 0, 1, 0, 0, 0, 0}, WithCrc(kVariantPmull)},
    // No Advanced SIMD reported (a kernel that disables it): the scalar rows.
    {"AsimdAbsent",
     0,
     0,
     {0, 0, 0, 0, 0, 0, 0},
     {{kSlotCrc, kVariantScalar},
      {kSlotSearch, kVariantScalar},
      {kSlotCompare, kVariantScalar},
      {kSlotNormalize, kVariantScalar},
      {kSlotMove, kVariantScalar},
      {kSlotPowMod, kVariantMul64},
      {kXorB, kVariantScalar},
      {kRorQ, kVariantScalar}}},
};

class Aarch64Selection : public testing::TestWithParam<Processor> {
 protected:
  void SetUp() override {
    sim = Simulation();
    sim.processor = &GetParam();
    features_ = DecodeCpuFeatures(&kPlatform);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      table_[slot] = reinterpret_cast<Routine>(uintptr_t{0xA000} + slot);
    }
    for (const Candidate &c : FakeList()) {
      if (c.variant == kVariantScalar) table_[c.slot] = c.routine;
    }
    std::copy(std::begin(table_), std::end(table_), std::begin(before_));
  }

  void Run() {
    const AttachContext context = {&kPlatform, FakeList().data(), kRowCount, kRuleFastestRunnable,
                                   table_,     work_area_,        0};
    RunAttach(&context);
  }

  bool Runs(size_t row) const { return CpuFeaturesRun(&features_, kRows[row].needs) != 0; }

  CpuFeatures features_;
  Routine table_[kSlotCount];
  Routine before_[kSlotCount];
  alignas(16) uint8_t work_area_[kWorkAreaSize] = {};
};

TEST_P(Aarch64Selection, FeaturesAreTheKernelsWords) {
  const CpuFeatures &want = GetParam().features;
  EXPECT_EQ(features_.asimd, want.asimd);
  EXPECT_EQ(features_.aes, want.aes);
  EXPECT_EQ(features_.pmull, want.pmull);
  EXPECT_EQ(features_.crc32, want.crc32);
  EXPECT_EQ(features_.sha3, want.sha3);
  EXPECT_EQ(features_.sve, want.sve);
  EXPECT_EQ(features_.sve2, want.sve2);
}

TEST_P(Aarch64Selection, NativeRuleGivesEachSlotItsFastestRunnableCandidate) {
  Run();
  EXPECT_EQ(sim.raised, 0);
  EXPECT_FALSE(sim.called_outside_timing);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto expected = GetParam().native.find(static_cast<uint8_t>(slot));
    if (expected == GetParam().native.end()) {
      EXPECT_EQ(table_[slot], before_[slot]) << "slot " << slot;
    } else {
      EXPECT_EQ(table_[slot], RoutineOf(expected->first, expected->second))
          << "slot " << slot << ": expected variant " << VariantNames[expected->second];
    }
  }
  // A row the processor does not run is never called; one alone is not timed.
  for (size_t row = 0; row < kRowCount; ++row) {
    EXPECT_EQ(sim.calls_of[row] > 0, Fakes::Timed(row, [this](size_t r) { return Runs(r); }))
        << "row " << row;
  }
}

// The library's own rows on the same processor: each kind runs exactly where
// its instructions are reported.
TEST_P(Aarch64Selection, TheListsRowsRunWhereTheirInstructionsAre) {
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    const Candidate &c = Candidates[i];
    bool runs = true;
    if (c.variant == kVariantNeon) runs = features_.asimd;
    if (c.variant == kVariantPmull) runs = features_.pmull;
    if (c.variant == kVariantEor3) runs = features_.pmull && features_.sha3;
    EXPECT_EQ(CpuFeaturesRun(&features_, c.needs) != 0, runs) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Processors, Aarch64Selection, testing::ValuesIn(kProcessors),
                         [](const testing::TestParamInfo<Processor> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorlin_test

#endif  // QUORLIN_ARCH_AARCH64
