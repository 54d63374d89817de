// The PMULL two-lane CRCs against TwoLaneCrc and a bitwise model: counts
// around the 32-byte blocks and 128-byte rounds, odd and even, every
// alignment within 16 bytes, several start values, chained calls, and data
// that ends at or starts beside an inaccessible page. The EOR3 routine runs
// only where the processor reports SHA3.
#include <cstring>
#include <vector>

#include "checksum/crc.h"
#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::GuardedBuffer;
using quorlin_test::RandomBytes;

using Crc = void (*)(uint32_t *, const void *, uint32_t);

// One MSB-first lane of the polynomial 0x04C11DB7, a bit at a time.
uint32_t BitLane(uint32_t lane, uint8_t byte) {
  // The byte enters at the top of the lane, so its highest bit is the first to be shifted out.
  lane ^= uint32_t{byte} << 24;
  // The bit about to leave at the top decides whether the polynomial is folded in. From lane 0,
  // byte 1 gives 0x01000000; seven shifts bring it to 0x80000000 and the eighth leaves 0x04C11DB7.
  for (int bit = 0; bit < 8; ++bit) lane = (lane << 1) ^ ((lane >> 31) != 0 ? 0x04C11DB7u : 0);
  return lane;
}

// Both lanes start from the running value; bytes at even indices go to one, at odd indices to the
// other, and their XOR is the result. Without the early return a count of 0 would give running ^
// running, which is 0, instead of leaving the value alone.
uint32_t Model(uint32_t running, const uint8_t *data, uint32_t count) {
  if (count == 0) return running;
  uint32_t even = running, odd = running;
  for (uint32_t i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      even = BitLane(even, data[i]);
    } else {
      odd = BitLane(odd, data[i]);
    }
  }
  return even ^ odd;
}

struct Candidate {
  const char *name;
  Crc crc;
  bool runs;
};

std::vector<Candidate> Candidates() {
  // EOR3 belongs to the SHA3 extension, so the second routine needs both features; running it
  // without them would end the program on an illegal instruction.
  return {{"TwoLaneCrcPmull", TwoLaneCrcPmull, HasPmull()},
          {"TwoLaneCrcPmullEor3", TwoLaneCrcPmullEor3, HasPmull() && HasSha3()}};
}

// Inside the unnamed namespace this hides the checking kit's Counts(), which returns the tally.
// Every length to 300 covers all remainders of a 128-byte round; the larger ones lie at or next to
// multiples of 128.
std::vector<uint32_t> Counts() {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 300; ++n) counts.push_back(n);
  for (uint32_t n : {383u, 384u, 385u, 511u, 512u, 513u, 639u, 640u, 641u, 1023u, 1024u, 1025u,
                     4095u, 4096u, 4097u, 65536u, 65537u}) {
    counts.push_back(n);
  }
  return counts;
}

// The other groups take TwoLaneCrc as their reference, so their results mean something only while
// this one passes.
void ScalarMatchesModel() {
  for (uint32_t n : {0u, 1u, 2u, 3u, 31u, 32u, 33u, 100u, 1001u}) {
    const std::vector<uint8_t> data = RandomBytes(n, n + 2);
    for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
      uint32_t value = start;
      TwoLaneCrc(&value, data.data(), n);
      A64_CHECK(value == Model(start, data.data(), n), "TwoLaneCrc n=" << n << " start " << start);
    }
  }
}

void AgainstScalar() {
  for (const Candidate &c : Candidates()) {
    if (!c.runs) continue;
    for (uint32_t n : Counts()) {
      const std::vector<uint8_t> content = RandomBytes(n, n * 7 + 1);
      // Above 4096 bytes only alignments 0, 5, 10 and 15 are tried, to bound the run time.
      for (size_t align = 0; align < 16; align += (n > 4096 ? 5 : 1)) {
        GuardedBuffer data(n, align);
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (n != 0) std::memcpy(data.data(), content.data(), n);
        for (uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
          uint32_t expected = start, got = start;
          TwoLaneCrc(&expected, data.data(), n);
          c.crc(&got, data.data(), n);
          A64_CHECK(got == expected, c.name << " n=" << n << " alignment " << align << " start "
                                            << start << ": " << got << " for " << expected);
        }
      }
    }
  }
}

// Special contents: zeros, ones, and pairs of equal bytes (a zero message).
void SpecialContents() {
  for (const Candidate &c : Candidates()) {
    if (!c.runs) continue;
    for (uint32_t n : {32u, 33u, 128u, 129u, 255u, 4096u}) {
      for (int kind = 0; kind < 3; ++kind) {
        std::vector<uint8_t> data(n, kind == 1 ? 0xFF : 0);
        if (kind == 2) {
          // Gives 0, 0, 37, 37, 74, 74 and so on, modulo 256. In all three kinds both lanes
          // receive equal bytes, so an even n cancels to 0, while 33, 129 and 255 leave the even
          // lane one byte ahead.
          for (uint32_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i / 2 * 37);
        }
        uint32_t expected = 0xFFFFFFFFu, got = 0xFFFFFFFFu;
        TwoLaneCrc(&expected, data.data(), n);
        c.crc(&got, data.data(), n);
        A64_CHECK(got == expected, c.name << " content " << kind << " n=" << n);
      }
    }
  }
}

// Calls in a row, each going on from the value the last one stored.
void Chained() {
  for (const Candidate &c : Candidates()) {
    if (!c.runs) continue;
    const std::vector<uint8_t> data = RandomBytes(5000, 99);
    uint32_t expected = 0x01020304, got = 0x01020304;
    size_t at = 0;
    // Each call restarts both lanes from the stored value, so both routines must be cut at the
    // same places. The pieces total 3536 of the 5000 bytes, and the empty one must leave the value
    // unchanged.
    for (uint32_t piece : {1u, 31u, 32u, 33u, 127u, 128u, 129u, 0u, 1000u, 7u, 2048u}) {
      TwoLaneCrc(&expected, data.data() + at, piece);
      c.crc(&got, data.data() + at, piece);
      A64_CHECK(got == expected, c.name << " piece " << piece << " at " << at);
      at += piece;
    }
  }
}

void BesideFences() {
  for (const Candidate &c : Candidates()) {
    if (!c.runs) continue;
    for (uint32_t n : Counts()) {
      if (n == 0) continue;
      const std::vector<uint8_t> content = RandomBytes(n, n + 5);
      uint32_t expected = 0xFFFFFFFFu;
      TwoLaneCrc(&expected, content.data(), n);
      FencedPages ending(n), starting(n);
      // A read past the end of the first copy or before the start of the second faults at once,
      // where ordinary memory would hide it.
      uint8_t *e = ending.EndingAtFence(n), *s = starting.StartingAfterFence(n);
      std::memcpy(e, content.data(), n);
      std::memcpy(s, content.data(), n);
      uint32_t got_e = 0xFFFFFFFFu, got_s = 0xFFFFFFFFu;
      c.crc(&got_e, e, n);
      c.crc(&got_s, s, n);
      A64_CHECK(got_e == expected && got_s == expected, c.name << " beside fences, n=" << n);
    }
  }
}

}  // namespace

std::vector<Group> ChecksumGroups() {
  return {
      {"TwoLaneCrc: against the bitwise model", ScalarMatchesModel},
      {"PMULL CRCs: against TwoLaneCrc", AgainstScalar},
      {"PMULL CRCs: zeros, ones, zero messages", SpecialContents},
      {"PMULL CRCs: chained calls", Chained},
      {"PMULL CRCs: data beside inaccessible pages", BesideFences},
  };
}

}  // namespace quorlin_a64
