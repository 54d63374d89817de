// Function08 with its NEON block compare against a byte-by-byte model: runs
// of fully selected mask words of every length up to six (so the 64-byte
// steps and the single 32-byte word after them both come up), empty and
// partly selected words between them, lengths that end inside a word,
// differences in selected and unselected bytes, and blocks and masks that
// end at an inaccessible page.
#include <cstring>
#include <vector>

#include "quorlin.h"
#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::RandomBytes;

uint32_t Model(const uint8_t *a, const uint8_t *b, uint32_t length, const uint32_t *mask) {
  bool any = false;
  for (uint32_t i = 0; i < length; ++i) {
    if ((mask[i / 32] >> (i % 32) & 1) == 0) continue;
    any = true;
    if (a[i] != b[i]) return 0;
  }
  return any ? 1 : 0;
}

// Mask words: `pattern` says per word all (A), none (N) or partial (P).
std::vector<uint32_t> MaskOf(const char *pattern, uint32_t seed) {
  std::vector<uint32_t> words;
  const std::vector<uint8_t> random = RandomBytes(4 * std::strlen(pattern), seed);
  for (size_t i = 0; pattern[i] != 0; ++i) {
    uint32_t partial;
    std::memcpy(&partial, random.data() + 4 * i, 4);
    if (partial == 0xFFFFFFFFu || partial == 0) partial = 0x00F0F00Fu;
    words.push_back(pattern[i] == 'A' ? 0xFFFFFFFFu : pattern[i] == 'N' ? 0 : partial);
  }
  return words;
}

// Both blocks and the mask end at fences; the call on them against the model.
struct Fenced {
  Fenced(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
         const std::vector<uint32_t> &mask, uint32_t length)
      : pa(length), pb(length), pm(4 * ((length + 31) / 32)) {
    const size_t mask_bytes = 4 * ((length + 31) / 32);
    first = pa.EndingAtFence(length);
    second = pb.EndingAtFence(length);
    words = reinterpret_cast<uint32_t *>(pm.EndingAtFence(mask_bytes));
    std::memcpy(first, a.data(), length);
    std::memcpy(second, b.data(), length);
    std::memcpy(words, mask.data(), mask_bytes);
  }
  FencedPages pa, pb, pm;
  uint8_t *first, *second;
  uint32_t *words;
};

void RunsAndDifferences() {
  const char *const kPatterns[] = {"A",      "AA",   "AAA",     "AAAA",     "AAAAA",
                                   "AAAAAA", "PA",   "NAAP",    "APAAA",    "AANAAAA",
                                   "PPPP",   "NNNN", "AAAAAAN", "NAAAAAAA", "PAAPAAAP"};
  for (const char *pattern : kPatterns) {
    const std::vector<uint32_t> mask = MaskOf(pattern, static_cast<uint32_t>(std::strlen(pattern)));
    const uint32_t full = static_cast<uint32_t>(32 * mask.size());
    for (uint32_t length : {full, full - 1, full - 31, full - 16, full - 33, full - 63}) {
      if (length == 0 || length > full) continue;
      const std::vector<uint8_t> a = RandomBytes(length, length);
      std::vector<uint8_t> b = a;
      {
        const Fenced f(a, b, mask, length);
        A64_CHECK(Function08(f.first, f.second, length, f.words) ==
                      Model(a.data(), b.data(), length, mask.data()),
                  "equal, mask " << pattern << " length " << length);
      }
      // One difference at a time, at every byte of short cases and at the
      // word and step boundaries of long ones.
      for (uint32_t at = 0; at < length; at += (at % 32 == 0 || at % 32 == 31) ? 1 : 5) {
        b[at] ^= 0x40;
        const Fenced f(a, b, mask, length);
        A64_CHECK(Function08(f.first, f.second, length, f.words) ==
                      Model(a.data(), b.data(), length, mask.data()),
                  "difference at " << at << ", mask " << pattern << " length " << length);
        b[at] ^= 0x40;
      }
    }
  }
}

void EveryByteSelectedLong() {
  for (uint32_t length : {64u, 96u, 128u, 160u, 1024u, 4096u, 4100u, 65536u}) {
    const std::vector<uint32_t> mask((length + 31) / 32, 0xFFFFFFFFu);
    const std::vector<uint8_t> a = RandomBytes(length, 5);
    std::vector<uint8_t> b = a;
    for (uint32_t at : {0u, length / 2, length - 1, length - 65, 63u, 64u}) {
      if (at >= length) continue;
      b[at] ^= 1;
      const Fenced f(a, b, mask, length);
      A64_CHECK(Function08(f.first, f.second, length, f.words) == 0,
                "length " << length << " difference at " << at);
      b[at] ^= 1;
    }
    const Fenced f(a, b, mask, length);
    A64_CHECK(Function08(f.first, f.second, length, f.words) == 1, "equal, length " << length);
  }
}

void NothingSelected() {
  const std::vector<uint8_t> a(64, 1), b(64, 2);
  const std::vector<uint32_t> none(2, 0), high_bits = {0xFFFF0000u};
  A64_CHECK(Function08(a.data(), b.data(), 64, none.data()) == 0, "empty mask");
  A64_CHECK(Function08(a.data(), b.data(), 0, none.data()) == 0, "length 0");
  // Bits beyond the length select nothing, so nothing is compared.
  A64_CHECK(Function08(a.data(), b.data(), 16, high_bits.data()) == 0, "bits past the length");
}

}  // namespace

std::vector<Group> MaskedCompareGroups() {
  return {
      {"Function08: runs of full words and differences", RunsAndDifferences},
      {"Function08: every byte selected, long", EveryByteSelectedLong},
      {"Function08: nothing selected", NothingSelected},
  };
}

}  // namespace quorlin_a64
