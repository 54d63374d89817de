#include "frame/attach.h"

#include "checksum/crc.h"
#include "frame/dispatch.h"
#include "memory/masked_compare.h"

namespace {

constexpr int64_t kUntimed = INT64_MAX;

// Where the move, compare, search and CRC jobs read and write in the work
// area. The first move copies bytes 256-271 to 1280-1295, so the first two
// compares see equal ranges and the third normally different ones.
constexpr uint32_t kSampleValues = 256;
constexpr uint32_t kMoveTo = 1024, kMoveCount = 1020;
constexpr uint32_t kCompareFrom = 256, kOperand = 1280;
constexpr uint32_t kSearchLength = 1024, kPatternLength = 16;
constexpr uint32_t kCrcCount = 1024;

struct CompareCall {
  uint32_t first, second, count;
};
constexpr CompareCall kCompareCalls[] = {
    {kCompareFrom, kOperand, 16}, {kCompareFrom, kOperand, 10}, {0, kOperand, 16}};

constexpr int kTransformCalls = 10, kMoveCalls = 10, kCompareRepeats = 50, kSearchCalls = 30,
              kCrcCalls = 10;

// The fastest-runnable rule runs every job this many times and keeps each
// candidate's best time, so that one interruption does not decide a slot.
constexpr int kNativeRounds = 5;

// The transforms read their source from the CRC table, which the candidates
// read no further than this, and write a destination nobody reads.
constexpr uint32_t kTransformCount = 255;

// The fastest-runnable rule runs its transforms over 4 KiB, from the upper
// half of the scratch to the lower, eight calls: about the bytes of thirty
// calls over the 1 KiB CRC table, which it ran before. At 1 KiB the AVX2 and
// AVX-512 candidates were a step or two of the clock apart, and on the
// processor measured here (AMD EPYC, Zen 5) AVX2 won 49 to 114 of the 1080
// transform slots of 30 loads, each 1.1 to 1.3 times as slow as its AVX-512
// row at 4 KiB; at 4 KiB none in 60 loads, the load as long as before.
constexpr uint32_t kNativeTransformCount = 4096;
constexpr int kNativeTransformCalls = 8;

// The scratch the timing hands the jobs, zeroed: the native rule's two
// transform halves. The DLL's rule writes only its 255-byte transforms from
// the CRC table into it, but the native rule runs in the 32-bit build too
// (its tests), so the room is the same on every target.
constexpr uint32_t kScratchSize = 2 * kNativeTransformCount;

// Any fixed bytes: no timed transform's speed depends on its operand.
constexpr uint8_t kSampleOperand[8] = {0x5A, 0xC3, 0x96, 0x3C, 0xA5, 0x69, 0x0F, 0xF0};

bool Runs(const CpuFeatures *features, const Candidate &c) {
  return CpuFeaturesRun(features, c.needs) != 0;
}

uint32_t RunnableCount(const AttachContext *context, const CpuFeatures *features, uint8_t slot) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < context->count; ++i) {
    const Candidate &c = context->candidates[i];
    n += c.slot == slot && Runs(features, c);
  }
  return n;
}

bool HasJob(uint8_t slot) {
  for (const TimedJob &job : TimedJobs) {
    if (job.slot == slot) return true;
  }
  return false;
}

void FillSample(const AttachPlatform *platform, uint8_t *work_area) {
  for (uint32_t i = 0; i < kSampleValues; ++i) {
    const uint64_t now = platform->read_clock();
    const uint32_t low = static_cast<uint32_t>(now);
    uint32_t sum = low + static_cast<uint32_t>(now >> 32);
    sum += sum < low;  // end-around carry
    for (int byte = 0; byte < 4; ++byte) {
      work_area[4 * i + byte] = static_cast<uint8_t>(sum >> (8 * byte));
    }
  }
}

// A warm-up run makes this share of a job's calls.
constexpr int kWarmUpShare = 3;

int Calls(int job_calls, bool warm_up) { return warm_up ? job_calls / kWarmUpShare : job_calls; }

// Runs one job on one candidate: its calls, or a warm-up's share of them.
void RunJob(const AttachContext *context, const Candidate *candidate, uint8_t kind,
            uint8_t *scratch, int short_transforms, bool warm_up) {
  uint8_t *work_area = context->work_area;
  if (kind == kJobTransform) {
    const auto transform = reinterpret_cast<TransformRoutine>(candidate->routine);
    const uint32_t count = short_transforms ? kTransformCount : kNativeTransformCount;
    const int calls = Calls(short_transforms ? kTransformCalls : kNativeTransformCalls, warm_up);
    const void *source =
        short_transforms ? static_cast<const void *>(CrcTable) : scratch + kNativeTransformCount;
    for (int i = 0; i < calls; ++i) transform(source, scratch, count, kSampleOperand);
  } else if (kind == kJobMove) {
    const auto move = reinterpret_cast<MoveRoutine>(candidate->routine);
    for (int i = 0; i < Calls(kMoveCalls, warm_up); ++i) {
      move(work_area, work_area + kMoveTo, kMoveCount);
    }
  } else if (kind == kJobCompare) {
    const auto compare = reinterpret_cast<CompareRoutine>(candidate->routine);
    for (int i = 0; i < Calls(kCompareRepeats, warm_up); ++i) {
      for (const CompareCall &c : kCompareCalls) {
        compare(work_area + c.first, work_area + c.second, c.count);
      }
    }
  } else if (kind == kJobSearch) {
    const auto search = reinterpret_cast<SearchRoutine>(candidate->routine);
    for (int i = 0; i < Calls(kSearchCalls, warm_up); ++i) {
      search(work_area, work_area + kOperand, kSearchLength, kPatternLength);
    }
  } else {
    const auto crc = reinterpret_cast<CrcRoutine>(candidate->routine);
    uint32_t running = 0;
    for (int i = 0; i < Calls(kCrcCalls, warm_up); ++i) crc(&running, work_area, kCrcCount);
  }
}

// The fastest-runnable rule: round after round, every job over its slot's
// runnable candidates in list order. Each timed run follows an untimed third
// of the same job on the same candidate, so that it times the candidate as
// it runs, not as it starts after other code: on the processor measured here
// (AMD EPYC, Zen 5) an AVX-512 candidate's run after others' often took a
// fixed 250 to 600 ns more, as long as the whole CRC job, which in one load
// in five left TwoLaneCrcVclmul ahead of TwoLaneCrcAvx512Vclmul (1.3 times as
// fast at 1 KiB), and AVX2 transforms in some slots in half the loads. Over
// 60 loads on a busy machine, the slower choices among the CRC and the
// transforms fell from 161 to 84 with the warm-up, the loads with any from 33
// to 19; one warm call instead of a third was not enough.
void RunRounds(const AttachContext *context, const CpuFeatures *features, uint8_t *scratch,
               TimingCells cells) {
  const uint32_t fewest = context->time_lone_candidates ? 1 : 2;
  for (int round = 0; round < kNativeRounds; ++round) {
    for (int j = 0; j < kTimedJobCount; ++j) {
      const TimedJob &job = TimedJobs[j];
      if (RunnableCount(context, features, job.slot) < fewest) continue;
      for (uint32_t i = 0; i < context->count; ++i) {
        const Candidate &c = context->candidates[i];
        if (c.slot != job.slot || !Runs(features, c)) continue;
        RunJob(context, &c, job.kind, scratch, 0, true);  // the warm-up
        const int64_t ticks = TimeJob(context, &c, job.kind, scratch, 0);
        if (ticks < cells[j][c.variant]) cells[j][c.variant] = ticks;
      }
    }
  }
}

// A slot no job times takes its last runnable row: the widest instruction set.
void ChooseWidest(const AttachContext *context, const CpuFeatures *features, Routine *table) {
  for (uint32_t i = 0; i < context->count; ++i) {
    const Candidate &c = context->candidates[i];
    if (!HasJob(c.slot) && Runs(features, c)) table[c.slot] = c.routine;
  }
}

int AlwaysTimes(const CpuFeatures *) { return 1; }

// The earliest row among equal times: the simpler candidate.
void SelectEachFastest(const AttachContext *context, const CpuFeatures *features,
                       const TimingCells cells, Routine *table) {
  for (int j = 0; j < kTimedJobCount; ++j) {
    const TimedJob &job = TimedJobs[j];
    const Candidate *best = nullptr;
    for (uint32_t i = 0; i < context->count; ++i) {
      const Candidate &c = context->candidates[i];
      if (c.slot != job.slot || !Runs(features, c)) continue;
      if (best == nullptr || cells[j][c.variant] < cells[j][best->variant]) best = &c;
    }
    if (best != nullptr) table[job.slot] = best->routine;
  }
}

constexpr RuleHooks kFastestRunnable = {ChooseWidest, AlwaysTimes, RunRounds, SelectEachFastest};

const RuleHooks &HooksOf(const AttachContext *context) {
  const RuleHooks *family = FamilyRuleHooks(context->rule);
  return family != nullptr ? *family : kFastestRunnable;
}

void ClearCells(TimingCells cells) {
  for (int j = 0; j < kTimedJobCount; ++j) {
    for (int variant = 0; variant < kVariantCount; ++variant) cells[j][variant] = kUntimed;
  }
}

// Each slot starts from its scalar row; a slot the list has none for keeps
// what the table holds.
void FillDefaults(const AttachContext *context, Routine *table) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *c = FindVariant(context->candidates, context->count,
                                     static_cast<uint8_t>(slot), kVariantScalar);
    table[slot] = c != nullptr ? c->routine : context->table[slot];
  }
}

// Every slot the list has candidates for holds one of them, of that slot,
// that this processor runs.
bool HoldsRunnableCandidates(const AttachContext *context, const CpuFeatures *features,
                             const Routine *table) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    bool listed = false, held = false;
    for (uint32_t i = 0; i < context->count; ++i) {
      const Candidate &c = context->candidates[i];
      if (c.slot != slot) continue;
      listed = true;
      held = held || (c.routine == table[slot] && Runs(features, c));
    }
    if (listed && !held) return false;
  }
  return true;
}

void Decide(const AttachContext *context, const CpuFeatures *features, TimingCells cells,
            Routine *table) {
  FillDefaults(context, table);
  const RuleHooks &rule = HooksOf(context);
  rule.choose_by_features(context, features, table);
  if (!rule.times(features)) {
    ClearCells(cells);
    return;
  }
  TimeCandidates(context, features, cells);
  SelectFastest(context, features, cells, table);
}

}  // namespace

extern "C" {

#define TIMED_JOB(slot, kind, native_only) {slot, kind, native_only},
const TimedJob TimedJobs[] = {
#include "frame/timed_jobs.inc"
};
#undef TIMED_JOB
static_assert(sizeof TimedJobs / sizeof TimedJobs[0] == kTimedJobCount,
              "the job table and kTimedJobCount count the same rows");

const Candidate *FindVariant(const Candidate *candidates, uint32_t count, uint8_t slot,
                             uint8_t variant) {
  for (uint32_t i = 0; i < count; ++i) {
    if (candidates[i].slot == slot && candidates[i].variant == variant) return &candidates[i];
  }
  return nullptr;
}

const Candidate *FindRunnableVariant(const AttachContext *context, const CpuFeatures *features,
                                     uint8_t slot, uint8_t variant) {
  const Candidate *c = FindVariant(context->candidates, context->count, slot, variant);
  return c != nullptr && Runs(features, *c) ? c : nullptr;
}

int64_t TimeJob(const AttachContext *context, const Candidate *candidate, uint8_t kind,
                uint8_t *scratch, int short_transforms) {
  const AttachPlatform *platform = context->platform;
  const uint64_t start = platform->read_clock();
  RunJob(context, candidate, kind, scratch, short_transforms, false);
  return static_cast<int64_t>(platform->read_clock() - start);
}

void TimeCandidates(const AttachContext *context, const CpuFeatures *features, TimingCells cells) {
  FillSample(context->platform, context->work_area);
  ClearCells(cells);
  uint8_t scratch[kScratchSize] = {};
  const int32_t saved = context->platform->raise_priority();
  HooksOf(context).run_jobs(context, features, scratch, cells);
  context->platform->restore_priority(saved);
}

void SelectFastest(const AttachContext *context, const CpuFeatures *features,
                   const TimingCells cells, Routine *table) {
  HooksOf(context).select(context, features, cells, table);
}

void RunAttach(const AttachContext *context) {
  // On the live processor, what QUORLIN_DISABLE leaves of its features.
  const CpuFeatures features = context->platform == &LiveAttachPlatform
                                   ? ReadCpuFeatures()
                                   : DecodeCpuFeatures(context->platform);
  Routine table[kSlotCount];
  TimingCells cells;
  Decide(context, &features, cells, table);
  if (!HoldsRunnableCandidates(context, &features, table)) return;
  // The one place a selection is written: every slot at once.
  for (int slot = 0; slot < kSlotCount; ++slot) context->table[slot] = table[slot];
}

void InspectSelection(TimingCells cells, Routine chosen[kSlotCount]) {
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  const AttachContext context = {
      &LiveAttachPlatform, Candidates, CandidateCount, LiveSelectionRule(), DispatchTable,
      work_area,           1};
  const CpuFeatures features = ReadCpuFeatures();
  Decide(&context, &features, cells, chosen);
}

void AttachProcess(void) {
  const AttachContext context = {&LiveAttachPlatform,
                                 Candidates,
                                 CandidateCount,
                                 LiveSelectionRule(),
                                 DispatchTable,
                                 WorkArea,
                                 0};
  RunAttach(&context);
#if !(defined(_WIN32) && defined(__i386__))
  // Function08 holds no slot; it takes the widest masked compare that the
  // features the slots were chosen for run.
  const CpuFeatures features = ReadCpuFeatures();
  ChooseMaskedCompare(&features);
#endif
}

}  // extern "C"
