// The attach sequence on simulated processors: every processor kind runs on
// this machine against a table, candidate list and work area of the test's
// own, with recording candidates and a clock that the test drives.
#include "arch/arch.h"

// The processors simulated here answer CPUID: x86 builds only.
#if QUORLIN_ARCH_X86
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "checksum/crc.h"
#include "frame/attach.h"
#include "tests/frame/simulated_processor.h"

namespace quorlin_test {
namespace {

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr uint32_t k3dNow = 1u << 31, k3dNowExt = 1u << 30, kLongMode = 1u << 29;

enum Kind { kMove, kCompare, kSearch, kTransform };

struct Row {
  uint8_t slot;
  Kind kind;
};

// The selection table of the DLL's rule, written out on its own.
constexpr size_t kSelectionRows = 23;
constexpr Row kRows[kSelectionRows] = {
    {4, kMove},       {2, kCompare},    {1, kSearch},     {6, kTransform},  {7, kTransform},
    {8, kTransform},  {13, kTransform}, {14, kTransform}, {15, kTransform}, {16, kTransform},
    {17, kTransform}, {22, kTransform}, {23, kTransform}, {24, kTransform}, {25, kTransform},
    {26, kTransform}, {31, kTransform}, {32, kTransform}, {33, kTransform}, {34, kTransform},
    {35, kTransform}, {40, kTransform}, {41, kTransform},
};
constexpr bool HasSse2(size_t row) { return kRows[row].slot < 33; }

// The order every job block runs in, as rows: XOR, SUB, ADD, INC, DEC of each
// width, then move, compare, search.
constexpr size_t kJobOrder[] = {3,  5,  4,  6,  7,  8,  10, 9,  11, 12, 13, 15,
                                14, 16, 17, 18, 20, 19, 21, 22, 0,  1,  2};

// Per-call cost in virtual ticks of each row's scalar, MMX and SSE2
// candidate: every way ChooseFastest can go, ties included, and times that
// differ only above bit 31.
constexpr int64_t kCost[kSelectionRows][3] = {
    {5, 5, 5},
    {5, 3, 3},
    {5, 3, 4},
    {5, 4, 3},
    {3, 3, 5},
    {7, 6, 7},
    {6, 7, 6},
    {6, 6, 7},
    {9, 1, 5},
    {1, 9, 5},
    {9, 5, 1},
    {4, 4, 4},
    {2, 3, 4},
    {4, 3, 2},
    {3, 4, 2},
    {1, 1, 1},
    {8, 8, 2},
    {8, 2, 8},
    {4, 3, 0},
    {4, 4, 0},
    {3, 4, 0},
    {0x100000000, 0xFFFFFFFF, 0},
    {0xFFFFFFFF, 0x100000000, 0},
};

// One entry of what the sequence did, in the order it did it.
struct Event {
  enum Type { kCall, kRaise, kRestore } type;
  size_t row = 0;
  uint8_t variant = 0;
  const void *a = nullptr, *b = nullptr;
  uintptr_t c = 0, d = 0;
  uint64_t operand = 0;  // a transform's first 8 operand bytes
};

// What the simulated processor answers.
struct Processor {
  const char *name;
  bool has_cpuid;
  uint32_t leaf1_edx;
  uint32_t highest_extended;
  uint32_t extended_edx;
  AttachVerdict verdict;
  int normalizer;  // variant slot 3 ends with, -1 for its default
  std::vector<uint32_t> queries;
};

void PrintTo(const Processor &p, std::ostream *os) { *os << p.name; }

// The time-stamp values of the sample reads, cycled, with the 32-bit values
// their end-around-carry sums must give.
struct SampleRead {
  uint64_t clock;
  uint32_t value;
};
constexpr SampleRead kSampleReads[] = {
    {0, 0},
    {0x0000000100000002, 3},
    {0xFFFFFFFF00000001, 1},
    {0x8000000080000000, 1},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFF},
    {0x12345678F0000000, 0x02345679},
    {0x00000000FFFFFFFF, 0xFFFFFFFF},
};
constexpr uint32_t kSampleSize = 256;

constexpr uint8_t kWorkFill = 0xEE;

struct Simulation {
  const Processor *processor = nullptr;
  std::vector<uint32_t> queries;
  int id_tests = 0;
  uint32_t clock_reads = 0;
  int64_t now = 0x7000000000;  // virtual ticks, advanced by the candidates
  std::vector<Event> events;
  uint8_t *work_area = nullptr;
  std::vector<uint8_t> work_area_at_first_call;
};
Simulation sim;

int SimIdBitToggles() {
  ++sim.id_tests;
  return sim.processor->has_cpuid;
}

CpuidRegisters SimCpuid(uint32_t leaf, uint32_t) {
  sim.queries.push_back(leaf);
  CpuidRegisters r = {};
  if (leaf == 1) r.edx = sim.processor->leaf1_edx;
  if (leaf == 0x80000000u) r.eax = sim.processor->highest_extended;
  if (leaf == 0x80000001u) r.edx = sim.processor->extended_edx;
  return r;
}

uint64_t SimXgetbv(uint32_t) {
  ADD_FAILURE() << "none of the DLL's processors reports OSXSAVE";
  return 0;
}

uint64_t SimReadTimeStamp() {
  const uint32_t read = sim.clock_reads++;
  if (read < kSampleSize) return kSampleReads[read % std::size(kSampleReads)].clock;
  return static_cast<uint64_t>(sim.now);
}

constexpr int32_t kSavedPriority = 0x4000;

int32_t SimRaisePriority() {
  sim.events.push_back({Event::kRaise});
  return kSavedPriority;
}

void SimRestorePriority(int32_t saved) {
  Event e{Event::kRestore};
  e.c = static_cast<uintptr_t>(saved);
  sim.events.push_back(e);
}

constexpr AttachPlatform kSimulated = {
    {SimIdBitToggles, SimCpuid, SimXgetbv}, SimReadTimeStamp, SimRaisePriority, SimRestorePriority};

// The job of the DLL's rule that times a slot.
int JobOf(uint8_t slot) {
  for (int j = 0; j < kTimedJobCount; ++j) {
    if (TimedJobs[j].slot == slot) return j;
  }
  return -1;
}

void Record(size_t row, uint8_t variant, const void *a, const void *b, uintptr_t c, uintptr_t d) {
  if (sim.work_area_at_first_call.empty()) {
    sim.work_area_at_first_call.assign(sim.work_area, sim.work_area + kWorkAreaSize);
  }
  Event e{Event::kCall, row, variant, a, b, c, d};
  sim.events.push_back(e);
  sim.now += kCost[row][variant];
}

template <size_t R, uint8_t V>
void QUORLIN_REGCALL RecordMove(const void *source, void *destination, uint32_t count) {
  Record(R, V, source, destination, count, 0);
}

template <size_t R, uint8_t V>
uint8_t QUORLIN_REGCALL RecordCompare(const void *first, const void *second, uint32_t count) {
  Record(R, V, first, second, count, 0);
  return 0;
}

template <size_t R, uint8_t V>
int32_t QUORLIN_STDCALL RecordSearch(const void *buffer, const void *pattern, int32_t length,
                                     int32_t pattern_length) {
  Record(R, V, buffer, pattern, static_cast<uintptr_t>(length),
         static_cast<uintptr_t>(pattern_length));
  return -1;
}

// Writes its whole destination, as a width-1 transform does, so that a
// scratch buffer shorter than the count shows (under the sanitizers).
template <size_t R, uint8_t V>
void RecordTransform(const void *source, void *destination, uint32_t count, const void *operand) {
  Record(R, V, source, destination, count, reinterpret_cast<uintptr_t>(operand));
  std::memcpy(&sim.events.back().operand, operand, 8);
  std::memset(destination, 0x3C, count);
}

template <uint8_t V>
uint32_t QUORLIN_STDCALL NeverCalledNormalize(uint8_t *, const uint8_t *, uint32_t *, uint8_t **,
                                              uint32_t *, uint32_t *, uint32_t, uint32_t) {
  ADD_FAILURE() << "the normalizer is chosen by features, never timed";
  return 0;
}

template <size_t R, uint8_t V>
Routine RecordingRoutine() {
  if constexpr (kRows[R].kind == kMove) return reinterpret_cast<Routine>(&RecordMove<R, V>);
  if constexpr (kRows[R].kind == kCompare) return reinterpret_cast<Routine>(&RecordCompare<R, V>);
  if constexpr (kRows[R].kind == kSearch) return reinterpret_cast<Routine>(&RecordSearch<R, V>);
  if constexpr (kRows[R].kind == kTransform) {
    return reinterpret_cast<Routine>(&RecordTransform<R, V>);
  }
}

const char *const kVariantNames[] = {"Scalar", "Mmx", "Sse2"};

// The test's candidate list: a recording candidate for every variant of every
// row (no SSE2 for width 8), and the three normalizers.
struct TestCandidates {
  std::deque<std::string> names;
  std::vector<Candidate> list;
  void Add(uint8_t slot, uint8_t variant, Routine routine) {
    names.push_back("slot" + std::to_string(slot) + kVariantNames[variant]);
    list.push_back({slot, variant, kNeedsNothing, names.back().c_str(), routine});
  }
  template <size_t... R>
  explicit TestCandidates(std::index_sequence<R...>) {
    Add(kSlotNormalize, kVariantScalar, reinterpret_cast<Routine>(&NeverCalledNormalize<0>));
    Add(kSlotNormalize, kVariantMmx, reinterpret_cast<Routine>(&NeverCalledNormalize<1>));
    Add(kSlotNormalize, kVariantSse2, reinterpret_cast<Routine>(&NeverCalledNormalize<2>));
    (Add(kRows[R].slot, kVariantScalar, RecordingRoutine<R, kVariantScalar>()), ...);
    (Add(kRows[R].slot, kVariantMmx, RecordingRoutine<R, kVariantMmx>()), ...);
    ((HasSse2(R) ? Add(kRows[R].slot, kVariantSse2, RecordingRoutine<R, kVariantSse2>()) : void()),
     ...);
  }
  Routine Of(uint8_t slot, uint8_t variant) const {
    const Candidate *c =
        FindVariant(list.data(), static_cast<uint32_t>(list.size()), slot, variant);
    return c == nullptr ? nullptr : c->routine;
  }
};

const TestCandidates &Recording() {
  static const TestCandidates candidates(std::make_index_sequence<kSelectionRows>{});
  return candidates;
}

// The slot a row's times should leave it with: smallest time, and on equal
// times scalar before SSE2 before MMX.
uint8_t Fastest(size_t row) {
  const int64_t calls[] = {10, 150, 30, 10};
  const int64_t n = calls[kRows[row].kind];
  const int64_t scalar = n * kCost[row][0], mmx = n * kCost[row][1];
  const int64_t sse2 = HasSse2(row) ? n * kCost[row][2] : INT64_MAX;
  uint8_t best = kVariantScalar;
  int64_t best_time = scalar;
  if (sse2 < best_time) best = kVariantSse2, best_time = sse2;
  if (mmx < best_time) best = kVariantMmx;
  return best;
}

class Attach : public testing::TestWithParam<Processor> {
 protected:
  void SetUp() override {
    sim = Simulation();
    sim.processor = &GetParam();
    std::memset(work_area_, kWorkFill, sizeof work_area_);
    sim.work_area = work_area_;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const Routine own = Recording().Of(static_cast<uint8_t>(slot), kVariantScalar);
      table_[slot] = own != nullptr ? own : reinterpret_cast<Routine>(uintptr_t{0xA000} + slot);
    }
    std::memcpy(before_, table_, sizeof table_);
  }

  AttachContext Context(const std::vector<Candidate> &list) {
    return ThreeDNowAttach(&kSimulated, table_, list.data(), static_cast<uint32_t>(list.size()),
                           work_area_);
  }

  void Run() {
    const AttachContext context = Context(Recording().list);
    RunAttach(&context);
  }

  bool Timed() const { return GetParam().verdict == kVerdictTimed; }

  Routine table_[kSlotCount];
  Routine before_[kSlotCount];
  alignas(16) uint8_t work_area_[kWorkAreaSize];
};

// Every slot afterwards: slot 3 as the features say, the timed rows as the
// times say on a timed processor, every other slot as it was.
TEST_P(Attach, LeavesEverySlotAsTheProcessorAsks) {
  Run();
  Routine expected[kSlotCount];
  std::memcpy(expected, before_, sizeof expected);
  if (GetParam().normalizer >= 0) {
    expected[kSlotNormalize] =
        Recording().Of(kSlotNormalize, static_cast<uint8_t>(GetParam().normalizer));
  }
  if (Timed()) {
    for (size_t row = 0; row < kSelectionRows; ++row) {
      expected[kRows[row].slot] = Recording().Of(kRows[row].slot, Fastest(row));
    }
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(table_[slot], expected[slot]) << "slot " << slot;
  }
}

// The features are read once, each leaf only where the processor has it;
// the rule's tests then decide in their order.
TEST_P(Attach, ReadsTheFeaturesOnceAndDecidesByTheFirstTestThatFails) {
  const CpuFeatures features = DecodeCpuFeatures(&kSimulated);
  EXPECT_EQ(ThreeDNowVerdict(&features), GetParam().verdict);
  EXPECT_EQ(ThreeDNowRuleTimes(&features), Timed());
  EXPECT_EQ(sim.id_tests, 1);
  EXPECT_EQ(sim.queries, GetParam().queries);
}

// Below the timed processor nothing is timed: no sample, no clock, no
// priority change, no candidate called.
TEST_P(Attach, TimesOnlyOnAProcessorWithMmx3dNowSseAndSse2) {
  Run();
  if (Timed()) {
    EXPECT_FALSE(sim.events.empty());
    return;
  }
  EXPECT_EQ(sim.clock_reads, 0u);
  EXPECT_TRUE(sim.events.empty());
  for (uint8_t byte : work_area_) ASSERT_EQ(byte, kWorkFill);
}

const Processor kFull = {"Mmx3dNowSseSse2",
                         true,
                         kMmx | kSse | kSse2,
                         0x80000008,
                         k3dNow | k3dNowExt | kLongMode,
                         kVerdictTimed,
                         kVariantSse2,
                         {0, 1, 0x80000000, 0x80000001}};

INSTANTIATE_TEST_SUITE_P(
    Processors, Attach,
    testing::Values(
        Processor{
            "NoCpuid", false, kMmx | kSse | kSse2, 0x80000008, k3dNow, kVerdictNoCpuid, -1, {}},
        Processor{"NoMmx",
                  true,
                  kSse | kSse2,
                  0x80000008,
                  k3dNow,
                  kVerdictNoMmx,
                  -1,
                  {0, 1, 0x80000000, 0x80000001}},
        Processor{"MmxWithoutExtendedLeaf",
                  true,
                  kMmx | kSse | kSse2,
                  0x80000000,
                  k3dNow,
                  kVerdictNoExtendedLeaf,
                  -1,
                  {0, 1, 0x80000000}},
        // A processor without extended leaves may answer anything below the range.
        Processor{"ExtendedLeavesBelowTheRange",
                  true,
                  kMmx,
                  0x0000000D,
                  k3dNow,
                  kVerdictNoExtendedLeaf,
                  -1,
                  {0, 1, 0x80000000}},
        Processor{"MmxWithout3dNow",
                  true,
                  kMmx,
                  0x80000001,
                  k3dNowExt,
                  kVerdictNo3dNow,
                  -1,
                  {0, 1, 0x80000000, 0x80000001}},
        Processor{"Sse2Without3dNow",
                  true,
                  kMmx | kSse | kSse2,
                  0x80000008,
                  kLongMode,
                  kVerdictNo3dNow,
                  -1,
                  {0, 1, 0x80000000, 0x80000001}},
        Processor{"Mmx3dNowWithoutSse2",
                  true,
                  kMmx,
                  0x80000008,
                  k3dNow,
                  kVerdictNoSse2,
                  kVariantMmx,
                  {0, 1, 0x80000000, 0x80000001}},
        Processor{"Mmx3dNowSseWithoutSse2",
                  true,
                  kMmx | kSse,
                  0x80000008,
                  k3dNow | k3dNowExt,
                  kVerdictNoSse2,
                  kVariantMmx,
                  {0, 1, 0x80000000, 0x80000001}},
        Processor{"Mmx3dNowSse2WithoutSse",
                  true,
                  kMmx | kSse2,
                  0x80000008,
                  k3dNow,
                  kVerdictNoSse2,
                  kVariantMmx,
                  {0, 1, 0x80000000, 0x80000001}},
        kFull),
    [](const testing::TestParamInfo<Processor> &info) { return std::string(info.param.name); });

// On the timed processor: the sample, then the priority raised around the
// three blocks, each block's jobs in order with their calls and arguments.
class TimedAttach : public Attach {};

TEST_P(TimedAttach, FillsTheSampleFromTheTimeStampCounterBeforeAnyJob) {
  Run();
  ASSERT_EQ(sim.work_area_at_first_call.size(), size_t{kWorkAreaSize});
  for (uint32_t i = 0; i < kSampleSize; ++i) {
    uint32_t value;
    std::memcpy(&value, &sim.work_area_at_first_call[4 * i], 4);
    ASSERT_EQ(value, kSampleReads[i % std::size(kSampleReads)].value) << "value " << i;
  }
  for (size_t i = 4 * kSampleSize; i < kWorkAreaSize; ++i) {
    ASSERT_EQ(sim.work_area_at_first_call[i], kWorkFill) << "byte " << i;
  }
}

TEST_P(TimedAttach, RaisesThePriorityAroundTheJobsOnly) {
  Run();
  ASSERT_GE(sim.events.size(), 2u);
  EXPECT_EQ(sim.events.front().type, Event::kRaise);
  EXPECT_EQ(sim.events.back().type, Event::kRestore);
  EXPECT_EQ(sim.events.back().c, uintptr_t{kSavedPriority});
  for (size_t i = 1; i + 1 < sim.events.size(); ++i) {
    ASSERT_EQ(sim.events[i].type, Event::kCall) << "event " << i;
  }
}

// The calls, grouped into jobs (runs of one candidate), against the scalar,
// MMX and SSE2 blocks in order.
TEST_P(TimedAttach, RunsTheBlocksInOrderWithTheirRepetitions) {
  Run();
  std::vector<std::pair<std::pair<size_t, int>, int>> runs, expected;
  for (const Event &e : sim.events) {
    if (e.type != Event::kCall) continue;
    const std::pair<size_t, int> who(e.row, e.variant);
    if (runs.empty() || runs.back().first != who) runs.push_back({who, 0});
    ++runs.back().second;
  }
  const int calls[] = {10, 150, 30, 10};
  for (int variant = 0; variant < 3; ++variant) {
    for (size_t row : kJobOrder) {
      if (variant == kVariantSse2 && !HasSse2(row)) continue;
      expected.push_back({{row, variant}, calls[kRows[row].kind]});
    }
  }
  EXPECT_EQ(runs, expected);
}

TEST_P(TimedAttach, CallsEveryJobWithItsArguments) {
  Run();
  const uint8_t *wa = work_area_;
  const void *scratch = nullptr;
  uint64_t operand = 0;
  int compare_call = 0;
  for (const Event &e : sim.events) {
    if (e.type != Event::kCall) continue;
    switch (kRows[e.row].kind) {
      case kMove:
        EXPECT_EQ(e.a, wa);
        EXPECT_EQ(e.b, wa + 1024);
        EXPECT_EQ(e.c, 1020u);
        break;
      case kCompare: {
        const uintptr_t first[] = {256, 256, 0}, count[] = {16, 10, 16};
        EXPECT_EQ(e.a, wa + first[compare_call % 3]) << "compare call " << compare_call;
        EXPECT_EQ(e.b, wa + 1280);
        EXPECT_EQ(e.c, count[compare_call % 3]);
        ++compare_call;
        break;
      }
      case kSearch:
        EXPECT_EQ(e.a, wa);
        EXPECT_EQ(e.b, wa + 1280);
        EXPECT_EQ(e.c, 1024u);
        EXPECT_EQ(e.d, 16u);
        break;
      case kTransform: {
        EXPECT_EQ(e.a, CrcTable);
        EXPECT_EQ(e.c, 255u);
        if (scratch == nullptr) scratch = e.b, operand = e.operand;
        // One scratch destination and one fixed operand for every call, and
        // neither inside the work area nor the source.
        EXPECT_EQ(e.b, scratch);
        EXPECT_EQ(e.operand, operand);
        const auto *d = static_cast<const uint8_t *>(e.b);
        EXPECT_TRUE(d + 255 <= wa || d >= wa + kWorkAreaSize);
        EXPECT_TRUE(d + 255 <= reinterpret_cast<const uint8_t *>(CrcTable) ||
                    d >= reinterpret_cast<const uint8_t *>(CrcTable + 256));
        break;
      }
    }
  }
  EXPECT_EQ(compare_call, 3 * 150);
}

INSTANTIATE_TEST_SUITE_P(Processors, TimedAttach, testing::Values(kFull),
                         [](const testing::TestParamInfo<Processor> &info) {
                           return std::string(info.param.name);
                         });

// A candidate missing from the list keeps its cell at INT64_MAX and is never
// written, whatever the others' times: this is how the sequence runs before
// every family's candidates are in the list.
TEST_P(TimedAttach, MissingCandidatesStayUntimedAndAreNeverChosen) {
  std::vector<Candidate> partial;
  for (const Candidate &c : Recording().list) {
    if ((c.slot + c.variant) % 3 != 0) partial.push_back(c);
  }
  const uint32_t count = static_cast<uint32_t>(partial.size());
  TimingCells cells;
  const AttachContext context = Context(partial);
  const CpuFeatures features = DecodeCpuFeatures(&kSimulated);
  TimeCandidates(&context, &features, cells);
  RunAttach(&context);
  for (size_t row = 0; row < kSelectionRows; ++row) {
    const uint8_t slot = kRows[row].slot;
    const int job = JobOf(slot);
    bool held_listed = false;
    for (uint8_t v = 0; v < 3; ++v) {
      const Candidate *c = FindVariant(partial.data(), count, slot, v);
      EXPECT_EQ(cells[job][v] == INT64_MAX, c == nullptr) << "slot " << int{slot} << " " << int{v};
      held_listed = held_listed || (c != nullptr && c->routine == table_[slot]);
    }
    EXPECT_TRUE(held_listed || table_[slot] == before_[slot]) << "slot " << int{slot};
  }
}

struct Choice {
  int64_t scalar, mmx, sse2;
  uint8_t expected;
};

// The selection rule on its own, with the times exact 64-bit values.
TEST(ChooseFastest, SmallestTimeWinsScalarThenSse2ThenMmxOnTies) {
  const Choice kChoices[] = {
      {5, 5, 5, kVariantScalar},
      {5, 3, 3, kVariantSse2},
      {5, 3, 4, kVariantMmx},
      {5, 4, 3, kVariantSse2},
      {3, 3, 5, kVariantScalar},
      {5, 3, INT64_MAX, kVariantMmx},
      {4, 9, 4, kVariantScalar},  // scalar ties SSE2
      {9, 4, 4, kVariantSse2},    // SSE2 ties MMX below scalar
      {INT64_MAX, INT64_MAX, INT64_MAX, kVariantScalar},
      {INT64_MAX, INT64_MAX, 7, kVariantSse2},
      {0x100000000, 0xFFFFFFFF, INT64_MAX, kVariantMmx},
      {0xFFFFFFFF, 0x100000000, INT64_MAX, kVariantScalar},
      {0x100000005, 0x100000007, 0x100000006, kVariantScalar},
      {5, -1, INT64_MAX, kVariantMmx},
  };
  Routine scalar = reinterpret_cast<Routine>(uintptr_t{0x1000});
  Routine mmx = reinterpret_cast<Routine>(uintptr_t{0x2000});
  Routine sse2 = reinterpret_cast<Routine>(uintptr_t{0x3000});
  const Routine by_variant[] = {scalar, mmx, sse2};
  for (const Choice &c : kChoices) {
    Routine slot = scalar;
    ChooseFastest(c.sse2, c.mmx, c.scalar, sse2, mmx, &slot);
    EXPECT_EQ(slot, by_variant[c.expected])
        << "S=" << c.scalar << " M=" << c.mmx << " X=" << c.sse2;
  }
}

// The jobs the DLL's rule runs are the selection table's rows, in run order.
TEST(TimedJobs, OfTheThreeDNowRuleAreTheSelectionRowsInRunOrder) {
  std::vector<uint8_t> run, expected;
  for (const TimedJob &job : TimedJobs) {
    if (!job.native_only) run.push_back(job.slot);
  }
  for (size_t row : kJobOrder) expected.push_back(kRows[row].slot);
  EXPECT_EQ(run, expected);
}

}  // namespace
}  // namespace quorlin_test

#endif  // QUORLIN_ARCH_X86
