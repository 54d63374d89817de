#include "frame/attach.h"

#include "checksum/crc.h"

namespace {

constexpr int64_t kUntimed = INT64_MAX;

// Operation indexes of the timed transforms.
constexpr int kXor = 1, kAdd = 2, kSub = 3, kInc = 8, kDec = 9;

constexpr uint8_t Transform(int t, int k) { return QUORLIN_TRANSFORM_SLOT(t, k); }

enum JobKind : uint8_t { kJobTransform, kJobMove, kJobCompare, kJobSearch };

struct Job {
  uint8_t slot;
  uint8_t kind;  // enum JobKind
};

// One block of jobs, in the order every block runs them; the scalar, MMX and
// SSE2 blocks differ only in the candidates (there is no SSE2 candidate of
// width 8, so those four jobs find none).
constexpr Job kJobs[] = {
    {Transform(0, kXor), kJobTransform},
    {Transform(0, kSub), kJobTransform},
    {Transform(0, kAdd), kJobTransform},
    {Transform(0, kInc), kJobTransform},
    {Transform(0, kDec), kJobTransform},
    {Transform(1, kXor), kJobTransform},
    {Transform(1, kSub), kJobTransform},
    {Transform(1, kAdd), kJobTransform},
    {Transform(1, kInc), kJobTransform},
    {Transform(1, kDec), kJobTransform},
    {Transform(2, kXor), kJobTransform},
    {Transform(2, kSub), kJobTransform},
    {Transform(2, kAdd), kJobTransform},
    {Transform(2, kInc), kJobTransform},
    {Transform(2, kDec), kJobTransform},
    {Transform(3, kXor), kJobTransform},
    {Transform(3, kSub), kJobTransform},
    {Transform(3, kAdd), kJobTransform},
    {Transform(3, kInc), kJobTransform},
    {Transform(3, kDec), kJobTransform},
    {kSlotMove, kJobMove},
    {kSlotCompare, kJobCompare},
    {kSlotSearch, kJobSearch},
};

// Where the move, compare and search jobs read and write in the work area.
// The first move copies bytes 256-271 to 1280-1295, so the first two
// compares see equal ranges and the third normally different ones.
constexpr uint32_t kSampleValues = 256;
constexpr uint32_t kMoveTo = 1024, kMoveCount = 1020;
constexpr uint32_t kCompareFrom = 256, kOperand = 1280;
constexpr uint32_t kSearchLength = 1024, kPatternLength = 16;

struct CompareCall {
  uint32_t first, second, count;
};
constexpr CompareCall kCompareCalls[] = {
    {kCompareFrom, kOperand, 16}, {kCompareFrom, kOperand, 10}, {0, kOperand, 16}};

constexpr int kTransformCalls = 10, kMoveCalls = 10, kCompareRepeats = 50, kSearchCalls = 30;

// The transforms read their source from the CRC table, which the candidates
// read no further than this, and write a destination nobody reads.
constexpr uint32_t kTransformCount = 255;

// Any fixed bytes: no timed transform's speed depends on its operand.
constexpr uint8_t kSampleOperand[8] = {0x5A, 0xC3, 0x96, 0x3C, 0xA5, 0x69, 0x0F, 0xF0};

int RowOf(uint8_t slot) {
  for (int row = 0; row < kSelectionRows; ++row) {
    if (SelectionSlots[row] == slot) return row;
  }
  return -1;
}

void FillSample(const AttachPlatform *platform, uint8_t *work_area) {
  for (uint32_t i = 0; i < kSampleValues; ++i) {
    const uint64_t now = platform->read_time_stamp();
    const uint32_t low = static_cast<uint32_t>(now);
    uint32_t sum = low + static_cast<uint32_t>(now >> 32);
    sum += sum < low;  // end-around carry
    for (int byte = 0; byte < 4; ++byte) {
      work_area[4 * i + byte] = static_cast<uint8_t>(sum >> (8 * byte));
    }
  }
}

void TimeVariant(const AttachPlatform *platform, TransformRoutine candidate, int64_t *cell,
                 uint8_t *scratch) {
  *cell = static_cast<int64_t>(platform->read_time_stamp());
  for (int i = 0; i < kTransformCalls; ++i) {
    candidate(CrcTable, scratch, kTransformCount, kSampleOperand);
  }
  *cell = static_cast<int64_t>(platform->read_time_stamp() - static_cast<uint64_t>(*cell));
}

// The move, compare and search jobs: the clock is read before the first call
// and after the last, not around each call.
void TimeJob(const AttachPlatform *platform, const Candidate *candidate, uint8_t kind,
             uint8_t *work_area, int64_t *cell) {
  const uint64_t start = platform->read_time_stamp();
  if (kind == kJobMove) {
    const auto move = reinterpret_cast<MoveRoutine>(candidate->routine);
    for (int i = 0; i < kMoveCalls; ++i) move(work_area, work_area + kMoveTo, kMoveCount);
  } else if (kind == kJobCompare) {
    const auto compare = reinterpret_cast<CompareRoutine>(candidate->routine);
    for (int i = 0; i < kCompareRepeats; ++i) {
      for (const CompareCall &c : kCompareCalls) {
        compare(work_area + c.first, work_area + c.second, c.count);
      }
    }
  } else {
    const auto search = reinterpret_cast<SearchRoutine>(candidate->routine);
    for (int i = 0; i < kSearchCalls; ++i) {
      search(work_area, work_area + kOperand, kSearchLength, kPatternLength);
    }
  }
  *cell = static_cast<int64_t>(platform->read_time_stamp() - start);
}

void RunBlock(const AttachPlatform *platform, const Candidate *candidates, uint32_t count,
              uint8_t variant, uint8_t *work_area, uint8_t *scratch, TimingCells cells) {
  for (const Job &job : kJobs) {
    const Candidate *candidate = FindVariant(candidates, count, job.slot, variant);
    if (candidate == nullptr) continue;
    int64_t *cell = &cells[RowOf(job.slot)][variant];
    if (job.kind == kJobTransform) {
      TimeVariant(platform, reinterpret_cast<TransformRoutine>(candidate->routine), cell, scratch);
    } else {
      TimeJob(platform, candidate, job.kind, work_area, cell);
    }
  }
}

Routine RoutineOf(const Candidate *candidate) {
  return candidate == nullptr ? nullptr : candidate->routine;
}

// Slot 3 takes a vector candidate only when the list has it.
void SetNormalizer(Routine *table, const Candidate *candidates, uint32_t count, uint8_t variant) {
  const Candidate *c = FindVariant(candidates, count, kSlotNormalize, variant);
  if (c != nullptr) table[kSlotNormalize] = c->routine;
}

}  // namespace

extern "C" {

const uint8_t SelectionSlots[kSelectionRows] = {
    kSlotMove,          kSlotCompare,       kSlotSearch,        Transform(0, kXor),
    Transform(0, kAdd), Transform(0, kSub), Transform(0, kInc), Transform(0, kDec),
    Transform(1, kXor), Transform(1, kAdd), Transform(1, kSub), Transform(1, kInc),
    Transform(1, kDec), Transform(2, kXor), Transform(2, kAdd), Transform(2, kSub),
    Transform(2, kInc), Transform(2, kDec), Transform(3, kXor), Transform(3, kAdd),
    Transform(3, kSub), Transform(3, kInc), Transform(3, kDec),
};

const Candidate *FindVariant(const Candidate *candidates, uint32_t count, uint8_t slot,
                             uint8_t variant) {
  for (uint32_t i = 0; i < count; ++i) {
    if (candidates[i].slot == slot && candidates[i].variant == variant) return &candidates[i];
  }
  return nullptr;
}

enum AttachVerdict DetectProcessor(const AttachPlatform *platform, Routine *table,
                                   const Candidate *candidates, uint32_t count, int *have_mmx,
                                   int *have_sse2) {
  constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26, k3dNow = 1u << 31;
  *have_mmx = *have_sse2 = 0;
  if (!platform->id_bit_toggles()) return kVerdictNoCpuid;
  if (!(platform->cpuid(1).edx & kMmx)) return kVerdictNoMmx;
  if (platform->cpuid(0x80000000u).eax <= 0x80000000u) return kVerdictNoExtendedLeaf;
  if (!(platform->cpuid(0x80000001u).edx & k3dNow)) return kVerdictNo3dNow;
  const uint32_t features = platform->cpuid(1).edx;
  if (features & kMmx) {
    SetNormalizer(table, candidates, count, kVariantMmx);
    if ((features & kSse) && (features & kSse2)) {
      *have_mmx = *have_sse2 = 1;
      SetNormalizer(table, candidates, count, kVariantSse2);
    }
  }
  return *have_mmx || *have_sse2 ? kVerdictTimed : kVerdictNoSse2;
}

void TimeCandidates(const AttachPlatform *platform, const Candidate *candidates, uint32_t count,
                    uint8_t *work_area, int have_mmx, int have_sse2, TimingCells cells) {
  FillSample(platform, work_area);
  for (int row = 0; row < kSelectionRows; ++row) {
    for (int variant = 0; variant < 3; ++variant) cells[row][variant] = kUntimed;
  }
  uint8_t scratch[kTransformCount];
  const int32_t saved = platform->raise_priority();
  RunBlock(platform, candidates, count, kVariantScalar, work_area, scratch, cells);
  if (have_mmx) RunBlock(platform, candidates, count, kVariantMmx, work_area, scratch, cells);
  if (have_sse2) RunBlock(platform, candidates, count, kVariantSse2, work_area, scratch, cells);
  platform->restore_priority(saved);
}

// The smallest time wins; on equal times the scalar default beats both vector
// candidates and SSE2 beats MMX. A candidate that was never timed keeps
// INT64_MAX and so can never be written.
void ChooseFastest(int64_t sse2_time, int64_t mmx_time, int64_t scalar_time, Routine sse2,
                   Routine mmx, Routine *slot) {
  if (scalar_time > sse2_time) {
    *slot = sse2_time > mmx_time ? mmx : sse2;
  } else if (scalar_time > mmx_time) {
    *slot = mmx;
  }
}

void SelectFastest(const TimingCells cells, const Candidate *candidates, uint32_t count,
                   Routine *table) {
  for (int row = 0; row < kSelectionRows; ++row) {
    const uint8_t slot = SelectionSlots[row];
    ChooseFastest(cells[row][kVariantSse2], cells[row][kVariantMmx], cells[row][kVariantScalar],
                  RoutineOf(FindVariant(candidates, count, slot, kVariantSse2)),
                  RoutineOf(FindVariant(candidates, count, slot, kVariantMmx)), &table[slot]);
  }
}

void RunAttach(const AttachPlatform *platform, Routine *table, const Candidate *candidates,
               uint32_t count, uint8_t *work_area) {
  int HaveMmx, HaveSse2;
  DetectProcessor(platform, table, candidates, count, &HaveMmx, &HaveSse2);
  if (!HaveMmx && !HaveSse2) return;
  TimingCells cells;
  TimeCandidates(platform, candidates, count, work_area, HaveMmx, HaveSse2, cells);
  SelectFastest(cells, candidates, count, table);
}

void AttachProcess(void) {
  RunAttach(&LiveAttachPlatform, DispatchTable, Candidates, CandidateCount, WorkArea);
}

}  // extern "C"
