// CompareNeon and MoveNeon against memcmp and memmove: counts around the 16-,
// 32-, 64-, 128- and 256-byte boundaries of their pieces and steps, every
// alignment within a unit, guard bytes around every destination and ranges
// that end at or start beside an inaccessible page.
#include <cstring>
#include <vector>

#include "memory/compare.h"
#include "memory/move.h"
#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::GuardedBuffer;
using quorlin_test::RandomBytes;

// Checks CompareNeon for a result of 1 or 0 and MoveNeon for the bytes it leaves behind. The
// groups loop over one shared list of counts and build fresh buffers for each case from seeded
// content. Guarded buffers show stray writes beside a range, and fenced pages make a stray access
// fault. The compare groups flip single bytes at chosen offsets; the move groups set the result
// against the original content or against memmove.
std::vector<uint32_t> Counts() {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 300; ++n) counts.push_back(n);
  // Mostly a power of two with its neighbours; 527 is 512 + 15 and 65543 is 65536 + 7, so both
  // leave a tail that is no whole 16-byte unit.
  for (uint32_t n : {383u, 384u, 385u, 511u, 512u, 513u, 527u, 1023u, 1024u, 1025u, 4095u, 4096u,
                     4097u, 65543u}) {
    counts.push_back(n);
  }
  return counts;
}

// Offsets whose bytes a compare must look at: the ends, and both sides of
// every 16-byte unit and 64- and 128-byte step inside the range.
std::vector<uint32_t> ProbeOffsets(uint32_t n) {
  // Offsets may repeat, for instance when n / 2 is also a multiple of 16. That does no harm,
  // because the caller undoes each flip before the next.
  std::vector<uint32_t> at;
  if (n <= 80) {
    for (uint32_t i = 0; i < n; ++i) at.push_back(i);
    return at;
  }
  for (uint32_t i = 0; i < 8; ++i) at.push_back(i);
  // From 256 on the stride is 112, which is 128 - 16, so each probe lands 16 bytes earlier within
  // its 128-byte step: 256 is at 0, 368 at 112, 480 at 96. Eight probes visit all eight units of a
  // step without testing every unit of a long range.
  for (uint32_t b = 16; b < n; b += b < 256 ? 16 : 112) {
    at.push_back(b - 1);
    at.push_back(b);
  }
  for (uint32_t i = 1; i <= 8; ++i) at.push_back(n - i);
  if (n > 129) at.push_back(n - 129);
  at.push_back(n / 2);
  return at;
}

void CompareEqualAndEachDifference() {
  for (uint32_t n : Counts()) {
    const std::vector<uint8_t> content = RandomBytes(n, n + 1);
    for (size_t align_a : {0, 1, 7, 8, 15}) {
      for (size_t align_b : {0, 3, 9}) {
        GuardedBuffer a(n, align_a), b(n, align_b);
        if (n != 0) std::memcpy(a.data(), content.data(), n);
        if (n != 0) std::memcpy(b.data(), content.data(), n);
        // Two empty ranges are expected to give 0, the same value as ranges that differ.
        A64_CHECK(CompareNeon(a.data(), b.data(), n) == (n != 0 ? 1 : 0),
                  "equal ranges, n=" << n << " alignments " << align_a << "," << align_b);
        // The probes run for one of the three alignments of b, which keeps them to five alignment
        // pairs per count instead of fifteen.
        if (align_b != 3) continue;
        for (uint32_t at : ProbeOffsets(n)) {
          // The lowest and the highest bit of a byte, so a compare that loses either end of a byte
          // is caught.
          for (uint8_t flip : {0x01, 0x80}) {
            b.data()[at] ^= flip;
            A64_CHECK(CompareNeon(a.data(), b.data(), n) == 0,
                      "n=" << n << " byte " << at << " differs by " << int{flip});
            A64_CHECK(CompareNeon(b.data(), a.data(), n) == 0,
                      "swapped, n=" << n << " byte " << at);
            // A second XOR restores the byte, so the next probe again sees exactly one difference.
            b.data()[at] ^= flip;
          }
        }
      }
    }
  }
}

// The guard bytes beside the ranges differ between the two buffers: a
// compare that read one of them would call equal ranges different.
void CompareReadsOnlyTheRanges() {
  for (uint32_t n : Counts()) {
    if (n == 0) continue;
    const std::vector<uint8_t> content = RandomBytes(n, 3 * n);
    FencedPages pa(n), pb(n);
    // With the last byte against the fence, a read past the end faults even if the result would
    // have been right.
    uint8_t *ends_a = pa.EndingAtFence(n), *ends_b = pb.EndingAtFence(n);
    std::memcpy(ends_a, content.data(), n);
    std::memcpy(ends_b, content.data(), n);
    A64_CHECK(CompareNeon(ends_a, ends_b, n) == 1, "ranges ending at a fence, n=" << n);
    FencedPages qa(n), qb(n);
    // Here the first byte follows the fence, which catches reads before the start, such as a tail
    // load that reaches back too far on a short count.
    uint8_t *starts_a = qa.StartingAfterFence(n), *starts_b = qb.StartingAfterFence(n);
    std::memcpy(starts_a, content.data(), n);
    std::memcpy(starts_b, content.data(), n);
    A64_CHECK(CompareNeon(starts_a, starts_b, n) == 1, "ranges after a fence, n=" << n);
    A64_CHECK(CompareNeon(starts_a, ends_b, n) == 1, "one of each, n=" << n);
  }
}

void MoveDisjoint() {
  for (uint32_t n : Counts()) {
    const std::vector<uint8_t> content = RandomBytes(n, n + 7);
    for (size_t align_d = 0; align_d < 16; ++align_d) {
      for (size_t align_s : {0, 1, 8, 15}) {
        // The destination starts out filled with 0x3C, so bytes the move skips keep that value and
        // differ from the content, save where the content happens to hold 0x3C too.
        GuardedBuffer source(n, align_s), destination(n, align_d, 0x3C);
        if (n != 0) std::memcpy(source.data(), content.data(), n);
        // MoveNeon takes the source first, the reverse of memmove's order.
        MoveNeon(source.data(), destination.data(), n);
        A64_CHECK(n == 0 || std::memcmp(destination.data(), content.data(), n) == 0,
                  "n=" << n << " alignments d " << align_d << " s " << align_s);
        A64_CHECK(n == 0 || std::memcmp(source.data(), content.data(), n) == 0,
                  "source changed, n=" << n);
        A64_CHECK(destination.GuardsIntact() && source.GuardsIntact(), "guards, n=" << n);
      }
    }
  }
}

// Source and destination in one buffer, shifted either way, against
// memmove, which moves as through a separate buffer.
void MoveOverlapping() {
  // Negative shifts move towards lower addresses, positive ones towards higher. The ranges overlap
  // only where the distance is below n: shift 64 overlaps for n = 65 but not for n = 64. Shift 0
  // is left to MoveWritesNothing.
  const int kShifts[] = {-257, -256, -129, -128, -127, -65, -64, -33, -17, -16,
                         -15,  -9,   -8,   -3,   -1,   1,   3,   8,   9,   15,
                         16,   17,   33,   64,   65,   127, 128, 129, 256, 257};
  for (uint32_t n : Counts()) {
    // Leaves out only 65543; the largest count moved here is 4097.
    if (n > 5000) continue;
    for (int shift : kShifts) {
      for (size_t align : {0, 5, 8}) {
        // The source starts at 300 and the destination between 43 and 557, so even at shift 257
        // the moved range ends 43 bytes before the end of the span. A larger shift in the table
        // needs a larger margin here.
        const size_t span = n + 600;
        GuardedBuffer buffer(span, align, 0);
        const std::vector<uint8_t> content = RandomBytes(span, n * 31 + shift + 1000);
        std::memcpy(buffer.data(), content.data(), span);
        std::vector<uint8_t> expected = content;
        const size_t from = 300, to = static_cast<size_t>(300 + shift);
        std::memmove(expected.data() + to, expected.data() + from, n);
        MoveNeon(buffer.data() + from, buffer.data() + to, n);
        // Compares the whole span, so a write outside the destination but inside the buffer fails
        // as well.
        A64_CHECK(std::memcmp(buffer.data(), expected.data(), span) == 0,
                  "n=" << n << " shift " << shift << " alignment " << align);
        A64_CHECK(buffer.GuardsIntact(), "guards, n=" << n << " shift " << shift);
      }
    }
  }
}

void MoveBesideFences() {
  for (uint32_t n : Counts()) {
    if (n == 0) continue;
    const std::vector<uint8_t> content = RandomBytes(n, n + 11);
    // The two moves swap the roles of the fences. The first catches reads past the source's end
    // and writes before the destination's start, the second reads before the source's start and
    // writes past the destination's end.
    FencedPages src_pages(n), dst_pages(n), src2(n), dst2(n);
    uint8_t *s = src_pages.EndingAtFence(n), *d = dst_pages.StartingAfterFence(n);
    std::memcpy(s, content.data(), n);
    MoveNeon(s, d, n);
    A64_CHECK(std::memcmp(d, content.data(), n) == 0, "source ending at a fence, n=" << n);
    uint8_t *s2 = src2.StartingAfterFence(n), *d2 = dst2.EndingAtFence(n);
    std::memcpy(s2, content.data(), n);
    MoveNeon(s2, d2, n);
    A64_CHECK(std::memcmp(d2, content.data(), n) == 0, "destination ending at a fence, n=" << n);
  }
}

// The same address, and counts of 2^31 or more, write nothing.
void MoveWritesNothing() {
  GuardedBuffer a(64, 0, 0x11), b(64, 0, 0x22);
  // Without its top bit 0x80000040 would be 64, the full size of both buffers, so a routine that
  // dropped the bit would copy 0x11 over the 0x22 bytes checked below.
  for (uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu, 0x80000040u}) {
    MoveNeon(a.data(), b.data(), count);
    A64_CHECK(b.data()[0] == 0x22 && b.data()[63] == 0x22 && b.GuardsIntact(), "count " << count);
  }
  std::vector<uint8_t> before(a.data(), a.data() + 64);
  MoveNeon(a.data(), a.data(), 64);
  A64_CHECK(std::memcmp(before.data(), a.data(), 64) == 0 && a.GuardsIntact(), "same address");
}

}  // namespace

// The filter argument of main is matched against these names as a substring: "MoveNeon" picks four
// of the six.
std::vector<Group> MemoryGroups() {
  return {
      {"CompareNeon: equal ranges and each difference", CompareEqualAndEachDifference},
      {"CompareNeon: ranges beside inaccessible pages", CompareReadsOnlyTheRanges},
      {"MoveNeon: disjoint ranges at every alignment", MoveDisjoint},
      {"MoveNeon: overlapping ranges as through a buffer", MoveOverlapping},
      {"MoveNeon: ranges beside inaccessible pages", MoveBesideFences},
      {"MoveNeon: counts that write nothing", MoveWritesNothing},
  };
}

}  // namespace quorlin_a64
