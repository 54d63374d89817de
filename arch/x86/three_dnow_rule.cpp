// The DLL's 3DNow! rule on the frame's engine: its feature tests, its blocks
// of timed jobs and its choice among three times.
#include "arch/x86/three_dnow_rule.h"

#include "frame/attach.h"

#if !QUORLIN_ARCH_X86
#error "arch/x86 is built for x86 targets only"
#endif

namespace {

// Scalar, MMX and SSE2: the variants the 3DNow! rule times, block by block.
constexpr uint8_t kThreeDNowBlocks[] = {kVariantScalar, kVariantMmx, kVariantSse2};

// A block per variant, each running its jobs in order.
void RunBlocks(const AttachContext *context, const CpuFeatures *features, uint8_t *scratch,
               TimingCells cells) {
  const bool vectors = ThreeDNowRuleTimes(features) != 0;
  for (uint8_t variant : kThreeDNowBlocks) {
    if (variant != kVariantScalar && !vectors) break;
    for (int j = 0; j < kTimedJobCount; ++j) {
      const TimedJob &job = TimedJobs[j];
      if (job.native_only) continue;
      const Candidate *c = FindRunnableVariant(context, features, job.slot, variant);
      if (c == nullptr) continue;
      cells[j][variant] = TimeJob(context, c, job.kind, scratch, 1);
    }
  }
}

// The normaliser gets its MMX variant on MMX with 3DNow!, its SSE2 one where
// the rule times.
void ChooseNormalizer(const AttachContext *context, const CpuFeatures *features, Routine *table) {
  const AttachVerdict verdict = ThreeDNowVerdict(features);
  const Candidate *mmx = FindRunnableVariant(context, features, kSlotNormalize, kVariantMmx);
  const Candidate *sse2 = FindRunnableVariant(context, features, kSlotNormalize, kVariantSse2);
  if (verdict >= kVerdictNoSse2 && mmx != nullptr) table[kSlotNormalize] = mmx->routine;
  if (verdict == kVerdictTimed && sse2 != nullptr) table[kSlotNormalize] = sse2->routine;
}

void SelectByThreeTimes(const AttachContext *context, const CpuFeatures *features,
                        const TimingCells cells, Routine *table) {
  for (int j = 0; j < kTimedJobCount; ++j) {
    const TimedJob &job = TimedJobs[j];
    if (job.native_only) continue;
    const Candidate *sse2 = FindRunnableVariant(context, features, job.slot, kVariantSse2);
    const Candidate *mmx = FindRunnableVariant(context, features, job.slot, kVariantMmx);
    ChooseFastest(cells[j][kVariantSse2], cells[j][kVariantMmx], cells[j][kVariantScalar],
                  sse2 != nullptr ? sse2->routine : nullptr,
                  mmx != nullptr ? mmx->routine : nullptr, &table[job.slot]);
  }
}

constexpr RuleHooks kThreeDNowRule = {ChooseNormalizer, ThreeDNowRuleTimes, RunBlocks,
                                      SelectByThreeTimes};

// What the DLL's rule makes of a processor, by the test that decided.
const char *const kVerdicts[kVerdictCount] = {
    "no CPUID: scalar defaults kept",
    "no MMX: scalar defaults kept",
    "no extended leaf 0x80000001: scalar defaults kept",
    "no 3DNow!: scalar defaults kept",
    "MMX and 3DNow! without SSE and SSE2: NormalizeMmx in slot 3, scalar defaults kept elsewhere",
    "MMX, 3DNow!, SSE and SSE2: NormalizeSse2 in slot 3, the timed slots hold the fastest",
};

}  // namespace

extern "C" {

const RuleHooks *FamilyRuleHooks(enum SelectionRule rule) {
  return rule == kRuleThreeDNow ? &kThreeDNowRule : nullptr;
}

// The DLL's rule where its candidates are the DLL's: on 32-bit x86.
enum SelectionRule LiveSelectionRule(void) {
  return QUORLIN_ARCH_X86_64 ? kRuleFastestRunnable : kRuleThreeDNow;
}

const char *LiveRuleVerdict(const CpuFeatures *features) {
  return kVerdicts[ThreeDNowVerdict(features)];
}

const char *OtherBuildsRule(const CpuFeatures *features) {
  return QUORLIN_ARCH_X86_64 ? kVerdicts[ThreeDNowVerdict(features)] : nullptr;
}

enum AttachVerdict ThreeDNowVerdict(const CpuFeatures *f) {
  if (!f->cpuid) return kVerdictNoCpuid;
  if (!f->mmx) return kVerdictNoMmx;
  if (!f->extended_leaf) return kVerdictNoExtendedLeaf;
  if (!f->amd3dnow) return kVerdictNo3dNow;
  if (!f->sse || !f->sse2) return kVerdictNoSse2;
  return kVerdictTimed;
}

int ThreeDNowRuleTimes(const CpuFeatures *features) {
  return ThreeDNowVerdict(features) == kVerdictTimed;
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

}  // extern "C"
