// The attach sequence on this machine's own processor, clock and priority.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/attach.h"
#include "frame/cpu_features.h"
#include "tests/frame/simulated_processor.h"
#include "tests/support/guarded.h"
#include "tests/support/text.h"

namespace quorlin_test {
namespace {

#if QUORLIN_ARCH_X86
// What the live feature tests decide here must follow from the features the
// processor reports.
TEST(LivePlatform, DecidesAsTheProcessorsFeaturesSay) {
  const CpuFeatures f = ReadCpuFeatures();
  AttachVerdict expected = kVerdictTimed;
  // The order of these tests matters, because the first missing feature decides the verdict. A
  // processor with MMX but neither 3DNow! nor SSE2 must give kVerdictNo3dNow, not kVerdictNoSse2.
  if (!f.mmx) {
    expected = kVerdictNoMmx;
  } else if (!f.amd3dnow) {
    expected = kVerdictNo3dNow;  // this machine answers leaf 0x80000001
  } else if (!f.sse || !f.sse2) {
    expected = kVerdictNoSse2;
  }
  // The ladder above has no branch for a processor without CPUID, so the toggling ID bit and the
  // cpuid flag are checked separately.
  EXPECT_EQ(LiveAttachPlatform.probe.id_bit_toggles(), 1);
  EXPECT_EQ(f.cpuid, 1);
  EXPECT_EQ(ThreeDNowVerdict(&f), expected);
}
#endif

TEST(LivePlatform, ClockAdvances) {
  const uint64_t first = LiveAttachPlatform.read_clock();
  uint64_t later = first;
  // Two reads in a row may return the same value on a coarse clock, so reading repeats until the
  // value changes. The bound of 1000 makes a stopped clock fail the test instead of hanging it.
  for (int i = 0; i < 1000 && later == first; ++i) later = LiveAttachPlatform.read_clock();
  EXPECT_GT(later, first);
}

// Whichever candidate the timing keeps, a slot gives what its default gives.
void ExpectSameMove(MoveRoutine chosen, MoveRoutine fallback, const char *name) {
  // The counts sit on and around 8, 32 and 64 to reach both whole blocks and leftover bytes; 1020
  // is the count the timed move job uses.
  for (uint32_t n : {0u, 1u, 7u, 8u, 9u, 31u, 33u, 64u, 100u, 1020u, 4000u}) {
    for (size_t offset : {0, 3}) {
      const std::vector<uint8_t> source = RandomBytes(n, n + 1);
      GuardedBuffer a(n, offset, 0x11), b(n, offset, 0x11);
      chosen(source.data(), a.data(), n);
      fallback(source.data(), b.data(), n);
      // With n = 0 there is nothing to compare, and only the guard check below can fail. A failed
      // ASSERT returns from this helper alone, so the calling test still goes on to its next slot.
      ASSERT_EQ(std::memcmp(a.data(), b.data(), n), 0) << name << " n=" << n;
      ASSERT_TRUE(a.GuardsIntact()) << name << " n=" << n;
    }
  }
}

void ExpectSameCompare(CompareRoutine chosen, CompareRoutine fallback, const char *name) {
  for (uint32_t n : {0u, 1u, 7u, 8u, 10u, 16u, 17u, 100u, 1020u}) {
    const std::vector<uint8_t> a = RandomBytes(n, n);
    std::vector<uint8_t> b = a;
    // Position n means no difference, so the equal case comes first. For n = 0, n - 1 wraps to
    // 0xFFFFFFFF, and the at < n tests keep that index from being used.
    for (uint32_t at : {n, 0u, n / 2, n - 1}) {
      if (at < n) b[at] ^= 0x01;
      // Only bit 0 of the result is compared; two routines may differ in the upper bits and still
      // pass.
      ASSERT_EQ(chosen(a.data(), b.data(), n) & 1, fallback(a.data(), b.data(), n) & 1)
          << name << " n=" << n << " at " << at;
      // Flipping the same bit again restores b, so the next position is tested with a single
      // differing byte.
      if (at < n) b[at] ^= 0x01;
    }
  }
}

void ExpectSameSearch(SearchRoutine chosen, SearchRoutine fallback, const char *name) {
  std::vector<uint8_t> buffer = RandomBytes(3000, 5);
  for (uint8_t &b : buffer) b &= 0x07;  // a small alphabet, so patterns recur
  const struct {
    // The patterns run from one byte to the whole buffer; {2983, 16} ends at 2999, one byte short
    // of the end. Because bytes recur, the first match may lie before `at`, so the expected index
    // comes from the default routine.
    int32_t at, length;
  } patterns[] = {{0, 1}, {100, 4}, {2983, 16}, {1500, 40}, {0, 3000}};
  for (const auto &p : patterns) {
    std::vector<uint8_t> pattern(buffer.begin() + p.at, buffer.begin() + p.at + p.length);
    for (int variation = 0; variation < 2; ++variation) {
      // Buffer bytes are at most 7, so a byte with the top bit set cannot match. Changing only the
      // last byte leaves the rest of the pattern matching at its origin, which exercises a late
      // mismatch.
      if (variation == 1) pattern.back() ^= 0x80;  // not in the buffer
      const int32_t expected = fallback(buffer.data(), pattern.data(), 3000, p.length);
      ASSERT_EQ(chosen(buffer.data(), pattern.data(), 3000, p.length), expected)
          << name << " at " << p.at << " length " << p.length;
    }
  }
}

void ExpectSameTransform(TransformRoutine chosen, TransformRoutine fallback, const char *name) {
  const std::vector<uint8_t> operand = RandomBytes(8, 8);
  // Counts such as 15, 17 and 255 leave a remainder after 16-byte blocks. All n bytes are
  // compared, so both routines must treat that remainder alike.
  for (uint32_t n : {0u, 1u, 15u, 16u, 17u, 64u, 255u, 1000u}) {
    const std::vector<uint8_t> source = RandomBytes(n, n + 2);
    GuardedBuffer a(n, 1, 0x22), b(n, 1, 0x22);
    chosen(source.data(), a.data(), n, operand.data());
    fallback(source.data(), b.data(), n, operand.data());
    ASSERT_EQ(std::memcmp(a.data(), b.data(), n), 0) << name << " n=" << n;
    ASSERT_TRUE(a.GuardsIntact()) << name << " n=" << n;
  }
}

// Everything a normaliser call leaves behind, in buffers laid out as a host's.
struct Normalized {
  uint32_t status = 0, line_count = 0, total = 0;
  std::vector<uint8_t> output, line_text;
  std::vector<uint32_t> line_starts;
  // Whole buffers are compared, fill bytes included, so a stray write inside them by just one
  // routine counts as a difference even when status and counts agree.
  bool operator==(const Normalized &o) const {
    return status == o.status && line_count == o.line_count && total == o.total &&
           output == o.output && line_text == o.line_text && line_starts == o.line_starts;
  }
};

Normalized Normalize(NormalizeRoutine routine, const std::string &input, uint32_t capacity) {
  constexpr size_t kLines = 500, kLineBytes = 4 + 255;
  Normalized n;
  n.output.assign(capacity, 0xEE);
  n.line_text.assign(kLines * kLineBytes, 0xCC);
  n.line_starts.assign(kLines, 7);
  std::vector<uint8_t *> lines;
  for (size_t j = 0; j < kLines; ++j) lines.push_back(&n.line_text[kLineBytes * j + 4]);
  n.status = routine(n.output.data(), reinterpret_cast<const uint8_t *>(input.data()),
                     n.line_starts.data(), lines.data(), &n.line_count, &n.total,
                     static_cast<uint32_t>(input.size()), capacity);
  return n;
}

void ExpectSameNormalize(NormalizeRoutine chosen, NormalizeRoutine fallback, const char *name) {
  for (uint32_t capacity : {0u, 5u, 64u, 127u, 128u, 129u, 1000u}) {
    // The input is about a third longer than the capacity, for example 170 bytes for 128, so the
    // routines also have to agree on what happens when the output runs out. Capacity 0 gives empty
    // input.
    const std::string input = MixedText(capacity + capacity / 3, capacity);
    EXPECT_TRUE(Normalize(chosen, input, capacity) == Normalize(fallback, input, capacity))
        << name << " capacity " << capacity;
  }
}

void ExpectSameCrc(CrcRoutine chosen, CrcRoutine fallback, const char *name) {
  for (uint32_t n : {0u, 1u, 2u, 15u, 16u, 63u, 64u, 255u, 1024u, 4099u}) {
    // One extra byte is allocated because the routines start at data() + 1, an odd address when
    // the vector's storage is aligned.
    const std::vector<uint8_t> data = RandomBytes(n + 1, n + 3);
    for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
      // The routine updates the CRC in place, so each one gets its own copy of the start value.
      uint32_t a = start, b = start;
      chosen(&a, data.data() + 1, n);
      fallback(&b, data.data() + 1, n);
      ASSERT_EQ(a, b) << name << " n=" << n << " start " << start;
    }
  }
}

// The slot's own comparison of a candidate with its default (the
// exponentiation's candidates are compared in the bignum tests).
void ExpectSameAsDefault(int slot, const Candidate *held, const Candidate *fallback) {
  // Each branch casts to the signature of its slot, so the candidates must really belong to that
  // slot. A slot that matches no branch returns without any comparison.
  if (slot == kSlotCrc) {
    ExpectSameCrc(As<CrcRoutine>(held), As<CrcRoutine>(fallback), held->name);
  } else if (slot == kSlotMove) {
    ExpectSameMove(As<MoveRoutine>(held), As<MoveRoutine>(fallback), held->name);
  } else if (slot == kSlotCompare) {
    ExpectSameCompare(As<CompareRoutine>(held), As<CompareRoutine>(fallback), held->name);
  } else if (slot == kSlotSearch) {
    ExpectSameSearch(As<SearchRoutine>(held), As<SearchRoutine>(fallback), held->name);
  } else if (slot == kSlotNormalize) {
    ExpectSameNormalize(As<NormalizeRoutine>(held), As<NormalizeRoutine>(fallback), held->name);
  } else if (slot >= kSlotTransform) {
    ExpectSameTransform(As<TransformRoutine>(held), As<TransformRoutine>(fallback), held->name);
  }
}

// The native rule on this processor, its features and clock live, over the
// whole candidate list: every slot holds a candidate of its own that runs
// here and gives what the slot's default gives.
TEST(NativeAttach, EverySlotHoldsARunnableCandidateThatGivesWhatItsDefaultGives) {
  Routine table[kSlotCount];
  // The attach works on a local copy, so the choices made here do not replace the routines in
  // DispatchTable.
  std::memcpy(table, DispatchTable, sizeof table);
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  const AttachContext context = {
      &LiveAttachPlatform, Candidates, CandidateCount, kRuleFastestRunnable, table, work_area, 0};
  RunAttach(&context);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *held = FindCandidate(table[slot]);
    const Candidate *fallback =
        FindVariant(Candidates, CandidateCount, static_cast<uint8_t>(slot), kVariantScalar);
    ASSERT_NE(held, nullptr) << "slot " << slot;
    ASSERT_NE(fallback, nullptr) << "slot " << slot;
    // This and the next check must precede the comparison: it calls the routine through the slot's
    // signature, and an instruction the processor lacks would end the test program instead of
    // failing one test.
    ASSERT_EQ(held->slot, slot) << held->name;
    ASSERT_TRUE(CpuCanRun(held->needs)) << held->name;
    // A slot that kept its default has nothing to be compared with.
    if (held != fallback) ExpectSameAsDefault(slot, held, fallback);
  }
}

#if QUORLIN_ARCH_X86
// A full attach as a processor with MMX, 3DNow!, SSE and SSE2 runs it, timed
// for real here, then every timed slot against its default.
TEST(SimulatedAttach, EverySlotGivesWhatItsDefaultGives) {
  const std::vector<Candidate> list = RunnableCandidateList();
  const uint32_t count = static_cast<uint32_t>(list.size());
  Routine table[kSlotCount];
  std::memcpy(table, DispatchTable, sizeof table);
  alignas(16) static uint8_t work_area[kWorkAreaSize];
  // The features are simulated while the clock is live, so the winners may change from run to run.
  // The checks below therefore accept any listed candidate for a timed slot, not a particular one.
  const AttachPlatform platform = OnTimedProcessor(LiveAttachPlatform);
  const AttachContext context = ThreeDNowAttach(&platform, table, list.data(), count, work_area);
  RunAttach(&context);

  const Candidate *sse2 = FindVariant(list.data(), count, kSlotNormalize, kVariantSse2);
  const Candidate *normalizer = FindVariant(list.data(), count, kSlotNormalize, kVariantScalar);
  // The normalizer is chosen by features rather than by time, so here the exact routine can be
  // demanded, provided the list holds both variants.
  if (sse2 != nullptr && normalizer != nullptr) {
    ASSERT_EQ(table[kSlotNormalize], sse2->routine);
    ExpectSameNormalize(As<NormalizeRoutine>(sse2), As<NormalizeRoutine>(normalizer), sse2->name);
  }
  for (const TimedJob &job : TimedJobs) {
    // This rule does not run the native-only jobs, so their slots say nothing about its choices.
    if (job.native_only) continue;
    const uint8_t slot = job.slot;
    const Candidate *held = FindCandidate(table[slot]);
    const Candidate *fallback = FindVariant(list.data(), count, slot, kVariantScalar);
    // Without a default in the list there is nothing to compare against, and the slot must still
    // hold the entry copied from DispatchTable.
    if (fallback == nullptr) {
      EXPECT_EQ(table[slot], DispatchTable[slot]) << "slot " << int{slot};
      continue;
    }
    ASSERT_NE(held, nullptr) << "slot " << int{slot};
    ASSERT_EQ(held->slot, slot);
    ASSERT_TRUE(CpuCanRun(held->needs)) << held->name;
    ExpectSameAsDefault(slot, held, fallback);
  }
}
#endif

}  // namespace
}  // namespace quorlin_test
