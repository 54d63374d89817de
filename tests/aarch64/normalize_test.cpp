// NormalizeNeon against NormalizeScalar, every output compared: the result,
// the cleared and written output (with guard bytes around it), the 500 line
// starts, the 500 line buffers with their lengths, the line count and the
// total. Texts: every byte value, lines of every kind of content around the
// 32-byte blocks, percent escapes that decode over several passes, long lines
// that go on in the next one, more than 499 lines, capacities below the
// input's length, and input that ends at an inaccessible page.
#include "text/normalize.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::GuardedBuffer;
using quorlin_test::RandomBytes;

using Normalize = uint32_t (*)(uint8_t *, const uint8_t *, uint32_t *, uint8_t **, uint32_t *,
                               uint32_t *, uint32_t, uint32_t);

// Runs two implementations of one text routine on the same input and demands identical results,
// with the scalar one as the only reference. Run prepares fresh, prefilled outputs, calls one
// implementation and gathers all it left behind in a Result. Compare places the text at a fence,
// does this for both and checks them with Same. The groups only generate texts and capacities, so
// they state no expected output of their own.
struct Result {
  uint32_t value = 0, line_count = 0, total = 0;
  std::vector<uint8_t> output;
  std::vector<uint32_t> line_starts;
  std::vector<uint8_t> line_storage;  // 500 buffers of 4 + 255 bytes
  bool guards = true;
};

constexpr size_t kLineSlot = 4 + 255;

Result Run(Normalize normalize, const uint8_t *input, uint32_t length, uint32_t capacity) {
  Result r;
  // Both runs start from the same fill, so a byte that one implementation writes and the other
  // leaves alone shows up as a difference, unless the value written is 0x77 itself. The fill
  // values below serve the same end.
  GuardedBuffer output(capacity, 3, 0x77);
  r.line_starts.assign(500, 0xDEADBEEF);
  r.line_storage.assign(500 * kLineSlot, 0x66);
  std::vector<uint8_t *> lines(500);
  for (size_t j = 0; j < 500; ++j) lines[j] = r.line_storage.data() + j * kLineSlot + 4;
  r.line_count = 0x12345;
  r.total = 0x54321;
  r.value = normalize(output.data(), input, r.line_starts.data(), lines.data(), &r.line_count,
                      &r.total, length, capacity);
  // Takes the full capacity rather than the first `total` bytes, so what lies behind the text must
  // agree as well.
  r.output.assign(output.data(), output.data() + capacity);
  r.guards = output.GuardsIntact();
  return r;
}

// Leaves out `guards`, which Compare checks separately and only for the NEON run.
bool Same(const Result &a, const Result &b) {
  return a.value == b.value && a.line_count == b.line_count && a.total == b.total &&
         a.output == b.output && a.line_starts == b.line_starts && a.line_storage == b.line_storage;
}

// The input copied to end at an inaccessible page.
void Compare(const std::string &text, uint32_t capacity, const char *what) {
  // The extra byte keeps the request above zero for an empty text.
  FencedPages pages(text.size() + 1);
  uint8_t *input = pages.EndingAtFence(text.size());
  std::memcpy(input, text.data(), text.size());
  const auto length = static_cast<uint32_t>(text.size());
  const Result expected = Run(NormalizeScalar, input, length, capacity);
  const Result got = Run(NormalizeNeon, input, length, capacity);
  A64_CHECK(Same(got, expected), what << ": length " << length << " capacity " << capacity
                                      << ", total " << got.total << " for " << expected.total
                                      << ", lines " << got.line_count << " for "
                                      << expected.line_count);
  A64_CHECK(got.guards, what << ": output guards, length " << length);
}

std::string Pick(const std::string &alphabet, size_t n, uint32_t seed) {
  const std::vector<uint8_t> r = RandomBytes(n, seed);
  std::string s;
  // A character listed more than once is drawn more often. The escapes alphabet in Texts has 87
  // entries, five of them '%', so percent signs come up often enough to form escapes by chance.
  for (uint8_t b : r) s += alphabet[b % alphabet.size()];
  return s;
}

void EveryByteValue() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Rotating by 0 to 32 moves each value through 33 successive offsets, and so through every lane
  // of a 32-byte block. '%' (37) sits at offset 37 without a shift and at offset 5 with a shift of
  // 32.
  for (int shift = 0; shift < 33; ++shift) {
    const std::string text = all.substr(shift) + all.substr(0, shift);
    Compare(text, 300, "every byte value");
  }
  for (uint32_t n : {1u, 15u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 1000u, 5000u}) {
    const std::vector<uint8_t> random = RandomBytes(n, n);
    Compare(std::string(random.begin(), random.end()), n + 8, "random bytes");
  }
}

void Texts() {
  const std::string plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.,;:";
  const std::string mixed = plain + " \t\n\"'()+`\x7f\x80\xff\n\n";
  const std::string escapes = mixed + "%%%%%4";
  for (const std::string *alphabet : {&plain, &mixed, &escapes}) {
    for (size_t n : {0, 1, 31, 32, 33, 64, 95, 96, 97, 255, 256, 257, 511, 1000, 4096, 20000}) {
      const std::string text = Pick(*alphabet, n, static_cast<uint32_t>(n + alphabet->size()));
      // For n = 1000 the capacities are 1001, 501 and 1040: just enough room for the input, about
      // half of it, and some to spare.
      for (uint32_t capacity : {static_cast<uint32_t>(n) + 1, static_cast<uint32_t>(n / 2) + 1,
                                static_cast<uint32_t>(n) + 40}) {
        Compare(text, capacity, "text");
      }
    }
  }
}

void Escapes() {
  // Some of these yield a new escape when decoded: "%252541x" becomes "%2541x", then "%41x", then
  // "Ax". Others are cut short or hold digits that are not hexadecimal.
  const char *const kTexts[] = {
      "%41%42%43", "%2541",    "%252541x", "%u0041%u0062", "%u00%41", "%zz%4g%",
      "a%0Ab%0ac", "%25u0041", "%%41",     "%4",           "%u004",   "%e2%82%ac%20%0d%0a",
  };
  for (const char *t : kTexts) {
    for (int repeat : {1, 7, 40}) {
      std::string text;
      // The run of q grows by one from copy to copy and starts again after 32, so the escapes fall
      // at changing offsets within the blocks.
      for (int i = 0; i < repeat; ++i) text += std::string(t) + "xy\n" + std::string(i % 33, 'q');
      Compare(text, static_cast<uint32_t>(text.size()), t);
      Compare(text, static_cast<uint32_t>(text.size() / 3 + 1), t);
    }
  }
}

void LineLimits() {
  // Lines longer than 255 characters, and more than 499 lines.
  for (size_t line : {254, 255, 256, 300, 511, 600}) {
    std::string text;
    // The alphabet has no line feed, so each line is exactly `line` characters long.
    for (int i = 0; i < 4; ++i) text += Pick("abcXYZ19", line, static_cast<uint32_t>(i)) + "\n";
    Compare(text, static_cast<uint32_t>(text.size()), "long lines");
  }
  for (size_t count : {498, 499, 500, 700}) {
    std::string text;
    // Numbered lines differ from one another, so a line stored in the wrong buffer is noticed.
    for (size_t i = 0; i < count; ++i) text += "L" + std::to_string(i) + "\n";
    Compare(text, static_cast<uint32_t>(text.size()), "many lines");
    // The closing run has no line feed and would need four buffers (3 * 255 + 235), at a point
    // where few or none are left.
    Compare(text + std::string(1000, 'z'), static_cast<uint32_t>(text.size() + 1000),
            "many lines then a long one");
  }
  std::string feeds(100, '\n');
  Compare(feeds, 100, "only line feeds");
  Compare("", 10, "empty input");
  Compare("abc", 0, "capacity 0");
}

}  // namespace

std::vector<Group> NormalizeGroups() {
  return {
      {"NormalizeNeon: every byte value", EveryByteValue},
      {"NormalizeNeon: texts and capacities", Texts},
      {"NormalizeNeon: percent escapes", Escapes},
      {"NormalizeNeon: line limits", LineLimits},
  };
}

}  // namespace quorlin_a64
