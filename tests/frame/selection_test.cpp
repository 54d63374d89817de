// Both selection rules on simulated processors of today, through the
// platform seam: a candidate list of the test's own, with rows of the native
// build's variants, whose routines advance a virtual clock by their cost.
#include "arch/arch.h"

// The processors simulated here answer CPUID: x86 builds only.
#if QUORLIN_ARCH_X86
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/attach.h"
#include "frame/dispatch.h"
#include "tests/frame/fake_candidates.h"

namespace quorlin_test {
namespace {

constexpr int64_t kNoisy = -1;  // costs 50 per call in its first job run, 2 after

constexpr uint8_t kRolD = QUORLIN_TRANSFORM_SLOT(2, QUORLIN_ROL);
constexpr uint8_t kXorB = QUORLIN_TRANSFORM_SLOT(0, QUORLIN_XOR);
constexpr uint8_t kXorW = QUORLIN_TRANSFORM_SLOT(1, QUORLIN_XOR);

// Grouped by slot, simpler rows first, as the real list is.
constexpr FakeRow kRows[] = {
    {kSlotCrc, kVariantScalar, kNeedsNothing, 9},
    {kSlotCrc, kVariantClmul, kNeedsClmul, 2},
    {kSlotCrc, kVariantVclmul, kNeedsVclmul | kNeedsAvx2 | kNeedsClmul,
     1},  // fastest where it runs
    {kSlotSearch, kVariantScalar, kNeedsNothing, 4},
    {kSlotSearch, kVariantSse2, kNeedsSse2, 2},
    {kSlotSearch, kVariantAvx2, kNeedsAvx2, 2},  // ties SSE2: the earlier row stays
    {kSlotCompare, kVariantScalar, kNeedsNothing, 3},
    {kSlotCompare, kVariantSse2, kNeedsSse2, kNoisy},  // slow once, then the fastest
    {kSlotNormalize, kVariantScalar, kNeedsNothing, 0},
    {kSlotNormalize, kVariantSse2, kNeedsSse2, 0},
    {kSlotNormalize, kVariantAvx2, kNeedsAvx2, 0},
    {kSlotMove, kVariantScalar, kNeedsNothing, 5},
    {kSlotMove, kVariantMmx, kNeedsMmx, 4},
    {kSlotMove, kVariantSse2, kNeedsSse2, 3},
    {kSlotMove, kVariantAvx2, kNeedsAvx2, 1},
    {kSlotPowMod, kVariantScalar, kNeedsNothing, 0},
    {kSlotPowMod, kVariantAdx, kNeedsAdx, 0},
    {kSlotPowMod, kVariantIfma, kNeedsIfma | kNeedsAdx, 0},
    {kXorB, kVariantScalar, kNeedsNothing, 1},  // alone: never timed
    {kXorW, kVariantScalar, kNeedsNothing, 2},
    {kXorW, kVariantSse2, kNeedsSse2, 2},  // ties the default
    {kRolD, kVariantScalar, kNeedsNothing, 6},
    {kRolD, kVariantAvx2, kNeedsAvx2, 2},
    {kRolD, kVariantAvx512, kNeedsAvx512, 1},
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

struct Processor {
  const char *name;
  uint32_t leaf0_eax, leaf1_ecx, leaf1_edx, leaf7_ebx, extended_edx;
  uint64_t xcr0;
  // What the native rule leaves in each listed slot.
  std::map<uint8_t, uint8_t> native;
  uint32_t leaf7_ecx = 0;
};

void PrintTo(const Processor &p, std::ostream *os) { *os << p.name; }

struct Call {
  size_t row;
  const void *a;
  const void *b;
  uint32_t count;
};

struct Simulation {
  const Processor *processor = nullptr;
  int64_t now = 1000;
  int xgetbv_reads = 0;
  int raised = 0;
  bool called_outside_timing = false;
  std::vector<Call> calls;
  size_t calls_of[kRowCount] = {};
};
Simulation sim;

int IdBitToggles() { return 1; }

CpuidRegisters SimCpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidRegisters r = {};
  if (leaf == 0) r.eax = sim.processor->leaf0_eax;
  if (leaf == 1) r.ecx = sim.processor->leaf1_ecx, r.edx = sim.processor->leaf1_edx;
  if (leaf == 7 && subleaf == 0) r.ebx = sim.processor->leaf7_ebx, r.ecx = sim.processor->leaf7_ecx;
  if (leaf == 0x80000000u) r.eax = 0x80000008u;
  if (leaf == 0x80000001u) r.edx = sim.processor->extended_edx;
  return r;
}

uint64_t SimXgetbv(uint32_t index) {
  EXPECT_EQ(index, 0u);
  ++sim.xgetbv_reads;
  return sim.processor->xcr0;
}

uint64_t SimReadTimeStamp() { return static_cast<uint64_t>(sim.now); }
int32_t SimRaise() {
  ++sim.raised;
  return 0;
}
void SimRestore(int32_t) { --sim.raised; }

constexpr AttachPlatform kPlatform = {
    {IdBitToggles, SimCpuid, SimXgetbv}, SimReadTimeStamp, SimRaise, SimRestore};

// Calls per run of each job kind, as attach makes them.
size_t CallsPerRun(uint8_t slot) {
  if (slot == kSlotCompare) return 150;
  if (slot == kSlotSearch) return 30;
  return 10;
}

void Record(size_t row, const void *a, const void *b, uint32_t count) {
  sim.called_outside_timing = sim.called_outside_timing || sim.raised != 1;
  sim.calls.push_back({row, a, b, count});
  const size_t n = sim.calls_of[row]++;
  int64_t cost = kRows[row].cost;
  if (cost == kNoisy) cost = n < CallsPerRun(kRows[row].slot) ? 50 : 2;
  sim.now += cost;
}

using Fakes = FakeCandidates<kRows, Record>;
const std::vector<Candidate> &FakeList() { return Fakes::List(); }
Routine RoutineOf(uint8_t slot, uint8_t variant) { return Fakes::RoutineOf(slot, variant); }

// Leaf 1: MMX, SSE, SSE2 (EDX); PCLMULQDQ, SSSE3, SSE4.1, OSXSAVE, AVX (ECX).
constexpr uint32_t kBaseEdx = (1u << 23) | (1u << 25) | (1u << 26);
constexpr uint32_t kClmulEcx = (1u << 1) | (1u << 9) | (1u << 19);
constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr uint32_t kAvx2 = 1u << 5, kBmi2 = 1u << 8, kAdx = 1u << 19;
constexpr uint32_t kVpclmulqdq = 1u << 10;             // leaf 7 ECX
constexpr uint32_t kAvx512 = (1u << 16) | (1u << 30);  // leaf 7 EBX: AVX-512F and BW
constexpr uint32_t kIfma = 1u << 21;                   // leaf 7 EBX: AVX-512 IFMA
// XCR0: x87, SSE and YMM state, and the opmask, ZMM_Hi256 and Hi16_ZMM state.
constexpr uint64_t kYmmState = 7, kZmmState = 0xE7;
constexpr uint32_t k3dNow = 1u << 31;

const std::map<uint8_t, uint8_t> kWithoutAvx2 = {
    {kSlotCrc, kVariantClmul},      {kSlotSearch, kVariantSse2}, {kSlotCompare, kVariantSse2},
    {kSlotNormalize, kVariantSse2}, {kSlotMove, kVariantSse2},   {kSlotPowMod, kVariantAdx},
    {kXorB, kVariantScalar},        {kXorW, kVariantScalar},     {kRolD, kVariantScalar},
};

std::map<uint8_t, uint8_t> With(std::map<uint8_t, uint8_t> m,
                                std::vector<std::pair<uint8_t, uint8_t>> changes) {
  for (const auto &c : changes) m[c.first] = c.second;
  return m;
}

const std::map<uint8_t, uint8_t> kWithAvx2 =
    With(kWithoutAvx2,
         {{kSlotNormalize, kVariantAvx2}, {kSlotMove, kVariantAvx2}, {kRolD, kVariantAvx2}});

const Processor kProcessors[] = {
    {"Avx2ClmulAdx", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx, 0, 7,
     kWithAvx2},
    // The processor has AVX2 and VPCLMULQDQ, but the system saves no YMM state.
    {"Avx2BitWithoutYmmState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx, 0, 3,
     kWithoutAvx2, kVpclmulqdq},
    {"Avx2BitWithYmmButNoSseState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx,
     0, 5, kWithoutAvx2, kVpclmulqdq},
    // Without OSXSAVE, XGETBV itself would fault.
    {"Avx2BitWithoutOsxsave", 7, kClmulEcx | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma,
     0, kZmmState, kWithoutAvx2, kVpclmulqdq},
    {"Avx2BitWithoutAvx", 7, kClmulEcx | kOsxsave, kBaseEdx, kAvx2 | kBmi2 | kAdx, 0, 7,
     kWithoutAvx2, kVpclmulqdq},
    // Leaf 7 lies past the highest basic leaf: its answer is not leaf 7's.
    {"Leaf7PastTheHighest", 6, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma, 0, kZmmState,
     With(kWithoutAvx2, {{kSlotPowMod, kVariantScalar}}), kVpclmulqdq},
    {"Avx2VpclmulqdqClmulAdx", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx, 0, 7,
     With(kWithoutAvx2, {{kSlotCrc, kVariantVclmul},
                         {kSlotNormalize, kVariantAvx2},
                         {kSlotMove, kVariantAvx2},
                         {kRolD, kVariantAvx2}}),
     kVpclmulqdq},
    // The 256-bit multiplications without AVX2's shuffles are of no use.
    {"VpclmulqdqBitWithoutAvx2", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kBmi2 | kAdx, 0, 7,
     kWithoutAvx2, kVpclmulqdq},
    {"Avx512", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx | kAvx512, 0,
     kZmmState, With(kWithAvx2, {{kRolD, kVariantAvx512}})},
    // The processor has AVX-512, but the system saves the YMM state alone,
    // or all of the ZMM state but the upper 16 registers, or not the opmasks.
    {"Avx512BitsWithoutZmmState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512, 0, kYmmState, kWithAvx2},
    {"Avx512BitsWithoutHi16ZmmState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512, 0, kZmmState & ~uint64_t{0x80}, kWithAvx2},
    {"Avx512BitsWithoutOpmaskState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512, 0, kZmmState & ~uint64_t{0x20}, kWithAvx2},
    // The ZMM state bits of XCR0 without the YMM one.
    {"Avx512BitsWithoutYmmState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512, 0, kZmmState & ~uint64_t{4}, kWithoutAvx2},
    // AVX-512F without BW has no byte or 16-bit lanes.
    {"Avx512FWithoutBw", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | (1u << 16), 0, kZmmState, kWithAvx2},
    // IFMA's rows need the ZMM state and AVX-512F as AVX-512's do, and its
    // exponentiation MULX and ADX besides.
    {"Avx512Ifma", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma,
     0, kZmmState, With(kWithAvx2, {{kRolD, kVariantAvx512}, {kSlotPowMod, kVariantIfma}})},
    {"IfmaBitsWithoutZmmState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma, 0, kYmmState, kWithAvx2},
    {"IfmaBitsWithoutOpmaskState", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx,
     kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma, 0, kZmmState & ~uint64_t{0x20}, kWithAvx2},
    // IFMA's bit alone, without AVX-512F.
    {"IfmaBitWithoutF", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAdx | kIfma, 0,
     kZmmState, kWithAvx2},
    // Without ADX, or without BMI2, neither the MULX row nor IFMA's runs.
    {"IfmaWithoutAdx", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kBmi2 | kAvx512 | kIfma, 0,
     kZmmState, With(kWithAvx2, {{kRolD, kVariantAvx512}, {kSlotPowMod, kVariantScalar}})},
    {"IfmaWithoutBmi2", 7, kClmulEcx | kOsxsave | kAvx, kBaseEdx, kAvx2 | kAdx | kAvx512 | kIfma, 0,
     kZmmState, With(kWithAvx2, {{kRolD, kVariantAvx512}, {kSlotPowMod, kVariantScalar}})},
    {"Sse2Only", 7, 0, kBaseEdx, 0, 0, 7,
     With(kWithoutAvx2, {{kSlotCrc, kVariantScalar}, {kSlotPowMod, kVariantScalar}})},
};

class Selection : public testing::TestWithParam<Processor> {
 protected:
  void SetUp() override {
    sim = Simulation();
    sim.processor = &GetParam();
    features_ = DecodeCpuFeatures(&kPlatform);
    sim.xgetbv_reads = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      table_[slot] = reinterpret_cast<Routine>(uintptr_t{0xA000} + slot);
    }
    for (const Candidate &c : FakeList()) {
      if (c.variant == kVariantScalar) table_[c.slot] = c.routine;
    }
    std::memcpy(before_, table_, sizeof table_);
  }

  void Run(SelectionRule rule, const std::vector<Candidate> &list = FakeList()) {
    const AttachContext context = {
        &kPlatform, list.data(), static_cast<uint32_t>(list.size()), rule, table_, work_area_, 0};
    RunAttach(&context);
  }

  bool Runs(size_t row) const { return CpuFeaturesRun(&features_, kRows[row].needs) != 0; }

  CpuFeatures features_;
  Routine table_[kSlotCount];
  Routine before_[kSlotCount];
  alignas(16) uint8_t work_area_[kWorkAreaSize] = {};
};

TEST_P(Selection, NativeRuleGivesEachSlotItsFastestRunnableCandidate) {
  Run(kRuleFastestRunnable);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto expected = GetParam().native.find(static_cast<uint8_t>(slot));
    if (expected == GetParam().native.end()) {
      EXPECT_EQ(table_[slot], before_[slot]) << "slot " << slot;
    } else {
      EXPECT_EQ(table_[slot], RoutineOf(expected->first, expected->second))
          << "slot " << slot << ": expected variant " << int{expected->second};
    }
  }
}

// A candidate the processor does not run is never called, and a slot with
// one runnable candidate is not timed; every call runs at raised priority.
TEST_P(Selection, NativeRuleCallsOnlyRunnableCandidatesOfContestedSlots) {
  Run(kRuleFastestRunnable);
  EXPECT_FALSE(sim.called_outside_timing);
  EXPECT_EQ(sim.raised, 0);
  for (size_t row = 0; row < kRowCount; ++row) {
    EXPECT_EQ(sim.calls_of[row] > 0, Fakes::Timed(row, [this](size_t r) { return Runs(r); }))
        << "row " << row;
  }
}

TEST_P(Selection, AvxStateIsAskedOnlyWhereTheSystemReportsOsxsave) {
  DecodeCpuFeatures(&kPlatform);
  EXPECT_EQ(sim.xgetbv_reads,
            (GetParam().leaf1_ecx & kOsxsave) && (GetParam().leaf1_ecx & kAvx) ? 1 : 0);
  EXPECT_EQ(features_.avx2 != 0, GetParam().native.at(kSlotMove) == kVariantAvx2);
  EXPECT_EQ(features_.avx512 != 0, GetParam().native.at(kRolD) == kVariantAvx512);
  EXPECT_EQ(features_.ifma && features_.bmi2 && features_.adx,
            GetParam().native.at(kSlotPowMod) == kVariantIfma);
}

// The DLL's rule on the same processors, none of which has 3DNow!: nothing
// is timed and every slot keeps its default.
TEST_P(Selection, ThreeDNowRuleKeepsTheDefaultsWithout3dNow) {
  Run(kRuleThreeDNow);
  EXPECT_TRUE(sim.calls.empty());
  EXPECT_EQ(std::memcmp(table_, before_, sizeof table_), 0);
}

INSTANTIATE_TEST_SUITE_P(Processors, Selection, testing::ValuesIn(kProcessors),
                         [](const testing::TestParamInfo<Processor> &info) {
                           return std::string(info.param.name);
                         });

// A processor with 3DNow! and everything of today's, under the DLL's rule:
// only the scalar, MMX and SSE2 candidates of the DLL's jobs are timed, and
// the native build's rows are neither called nor chosen.
TEST(ThreeDNowRule, TimesNoNativeOnlyJobOrVariant) {
  const Processor processor = {"Avx2With3dNow",
                               7,
                               kClmulEcx | kOsxsave | kAvx,
                               kBaseEdx,
                               kAvx2 | kBmi2 | kAdx | kAvx512 | kIfma,
                               k3dNow,
                               kZmmState,
                               {},
                               kVpclmulqdq};
  sim = Simulation();
  sim.processor = &processor;
  Routine table[kSlotCount] = {};
  for (const Candidate &c : FakeList()) {
    if (c.variant == kVariantScalar) table[c.slot] = c.routine;
  }
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  const AttachContext context = {&kPlatform, FakeList().data(), kRowCount, kRuleThreeDNow,
                                 table,      work_area,         0};
  RunAttach(&context);
  for (const Call &call : sim.calls) {
    const FakeRow &row = kRows[call.row];
    EXPECT_LE(row.variant, kVariantSse2) << "row " << call.row;
    EXPECT_NE(row.slot, kSlotCrc);
    EXPECT_NE(row.slot, kRolD);
  }
  // Move: scalar 5, MMX 4, SSE2 3; compare: the noisy SSE2 is timed once.
  EXPECT_EQ(table[kSlotMove], RoutineOf(kSlotMove, kVariantSse2));
  EXPECT_EQ(table[kSlotCompare], RoutineOf(kSlotCompare, kVariantScalar));
  EXPECT_EQ(table[kSlotSearch], RoutineOf(kSlotSearch, kVariantSse2));
  EXPECT_EQ(table[kSlotNormalize], RoutineOf(kSlotNormalize, kVariantSse2));
  EXPECT_EQ(table[kSlotCrc], RoutineOf(kSlotCrc, kVariantScalar));
  EXPECT_EQ(table[kSlotPowMod], RoutineOf(kSlotPowMod, kVariantScalar));
  EXPECT_EQ(table[kRolD], RoutineOf(kRolD, kVariantScalar));
  EXPECT_EQ(table[kXorW], RoutineOf(kXorW, kVariantScalar));
}

// The CRC job: ten calls over the work area's first 1024 bytes, each with a
// running value of the job's own, outside the work area.
TEST(NativeRule, TimesTheCrcOverTheWorkAreasFirstKibibyte) {
  sim = Simulation();
  sim.processor = &kProcessors[0];
  Routine table[kSlotCount] = {};
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  const AttachContext context = {&kPlatform, FakeList().data(), kRowCount, kRuleFastestRunnable,
                                 table,      work_area,         0};
  RunAttach(&context);
  size_t crc_calls = 0;
  for (const Call &call : sim.calls) {
    if (kRows[call.row].slot != kSlotCrc) continue;
    ++crc_calls;
    const auto *running = static_cast<const uint8_t *>(call.a);
    EXPECT_EQ(call.b, work_area);
    EXPECT_EQ(call.count, 1024u);
    EXPECT_TRUE(running + 4 <= work_area || running >= work_area + kWorkAreaSize);
  }
  EXPECT_GT(crc_calls, 0u);
  EXPECT_EQ(crc_calls % 20, 0u);  // ten per run, both candidates
}

// A table in which some slot would hold a candidate the processor cannot run
// is never published: here the only default needs AVX2.
TEST(NativeRule, PublishesNothingUnlessEverySlotHoldsARunnableCandidate) {
  sim = Simulation();
  sim.processor = &kProcessors[1];  // AVX2 bit, no YMM state
  std::vector<Candidate> list = FakeList();
  for (Candidate &c : list) {
    if (c.slot == kXorB) c.needs = kNeedsAvx2;
  }
  Routine table[kSlotCount] = {};
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  const AttachContext context = {&kPlatform,
                                 list.data(),
                                 static_cast<uint32_t>(list.size()),
                                 kRuleFastestRunnable,
                                 table,
                                 work_area,
                                 0};
  RunAttach(&context);
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(table[slot], nullptr) << slot;
}

}  // namespace
}  // namespace quorlin_test

#endif  // QUORLIN_ARCH_X86
