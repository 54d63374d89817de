// SearchNeon against std::search, and Function09's AArch64 path against
// std::string_view::find: texts around the 32-start blocks and two-block
// steps, patterns of every short length and a few long ones, matches at
// every offset near the block boundaries, repetitive input that sends the
// scan to the two-way search, and texts ending at an inaccessible page.
#include "search/search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quorlin.h"
#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::RandomBytes;

int32_t Leftmost(const std::vector<uint8_t> &text, const std::vector<uint8_t> &pattern) {
  if (pattern.size() > text.size()) return -1;
  const auto at = std::search(text.begin(), text.end(), pattern.begin(), pattern.end());
  return at == text.end() && !pattern.empty() ? -1 : static_cast<int32_t>(at - text.begin());
}

// A text of `n` bytes from a small alphabet (so that first and last bytes
// recur), the pattern planted at `at` when at >= 0.
std::vector<uint8_t> Text(size_t n, int alphabet, uint32_t seed) {
  std::vector<uint8_t> text = RandomBytes(n, seed);
  for (uint8_t &b : text) b = static_cast<uint8_t>('a' + b % alphabet);
  return text;
}

// The search on a copy that ends at an inaccessible page.
int32_t SearchFenced(const std::vector<uint8_t> &text, const std::vector<uint8_t> &pattern) {
  FencedPages text_pages(text.size() + 1), pattern_pages(pattern.size() + 1);
  uint8_t *t = text_pages.EndingAtFence(text.size());
  uint8_t *p = pattern_pages.EndingAtFence(pattern.size());
  if (!text.empty()) std::memcpy(t, text.data(), text.size());
  if (!pattern.empty()) std::memcpy(p, pattern.data(), pattern.size());
  return SearchNeon(t, p, static_cast<int32_t>(text.size()), static_cast<int32_t>(pattern.size()));
}

void SearchPlantedAndAbsent() {
  for (size_t n : {0, 1, 2, 15, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 127, 128, 129, 200, 1000}) {
    for (size_t m : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64}) {
      if (m > n + 1) continue;
      for (int alphabet : {2, 4, 26}) {
        std::vector<uint8_t> text = Text(n, alphabet, static_cast<uint32_t>(n * 100 + m));
        const std::vector<uint8_t> pattern = Text(m, alphabet, static_cast<uint32_t>(m + 7));
        A64_CHECK(SearchFenced(text, pattern) == Leftmost(text, pattern),
                  "random, n=" << n << " m=" << m << " alphabet " << alphabet);
        if (m > n) continue;
        // Planted near both ends and around the block boundaries.
        for (size_t at : {size_t{0}, size_t{1}, n - m, (n - m) / 2, size_t{31}, size_t{32},
                          size_t{33}, size_t{63}, size_t{64}, size_t{65}}) {
          if (at > n - m) continue;
          std::vector<uint8_t> planted = text;
          std::copy(pattern.begin(), pattern.end(), planted.begin() + static_cast<long>(at));
          A64_CHECK(SearchFenced(planted, pattern) == Leftmost(planted, pattern),
                    "planted at " << at << ", n=" << n << " m=" << m << " alphabet " << alphabet);
        }
      }
    }
  }
}

// Input where nearly every window passes the filter: the scan must hand
// over to the two-way search and still find the leftmost match.
void SearchRepetitive() {
  for (size_t n : {100, 4096, 20000}) {
    for (size_t m : {3, 8, 16, 40, 300}) {
      std::vector<uint8_t> text(n, 'a'), pattern(m, 'a');
      pattern[m / 2] = 'b';
      A64_CHECK(SearchFenced(text, pattern) == -1, "absent in a run, n=" << n << " m=" << m);
      for (size_t at : {n - m, n / 2, n - m - 1}) {
        std::vector<uint8_t> planted = text;
        planted[at + m / 2] = 'b';
        A64_CHECK(SearchFenced(planted, pattern) == Leftmost(planted, pattern),
                  "run, n=" << n << " m=" << m << " at " << at);
      }
      std::vector<uint8_t> periodic(n);
      for (size_t i = 0; i < n; ++i) periodic[i] = "abaab"[i % 5];
      std::vector<uint8_t> p(periodic.begin() + 3, periodic.begin() + 3 + static_cast<long>(m));
      p.back() = 'c';
      periodic[n - 1] = 'c';
      A64_CHECK(SearchFenced(periodic, p) == Leftmost(periodic, p),
                "periodic, n=" << n << " m=" << m);
    }
  }
}

void SearchLengthRules() {
  const uint8_t text[4] = {'a', 'b', 'c', 'd'};
  A64_CHECK(SearchNeon(text, text, 4, 0) == 0, "empty pattern");
  A64_CHECK(SearchNeon(text, text, 0, 0) == 0, "empty pattern in empty text");
  A64_CHECK(SearchNeon(text, text, 3, 4) == -1, "pattern longer than the text");
  A64_CHECK(SearchNeon(text, text, 4, -1) == -1, "negative pattern length");
  A64_CHECK(SearchNeon(text, text, -1, 0) == -1, "negative text length");
  A64_CHECK(SearchNeon(nullptr, nullptr, 5, 0) == 0, "empty pattern reads nothing");
}

// Function09's strings: a 32-bit length just before the first character.
struct Prefixed {
  explicit Prefixed(const std::string &s) : pages(s.size() + 4) {
    uint8_t *start = pages.EndingAtFence(s.size() + 4);
    const int32_t length = static_cast<int32_t>(s.size());
    std::memcpy(start, &length, 4);
    std::memcpy(start + 4, s.data(), s.size());
    text = start + 4;
  }
  FencedPages pages;
  const uint8_t *text;
};

int32_t PositionModel(const std::string &pattern, const std::string &string) {
  if (pattern.empty() || pattern.size() > string.size()) return 0;
  const size_t at = std::string_view(string).find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

void PositionAgainstFind() {
  for (size_t n : {1, 8, 16, 31, 32, 33, 63, 64, 65, 96, 97, 200, 1024, 4099}) {
    for (size_t m : {1, 2, 3, 6, 8, 12, 16, 24, 32, 40}) {
      if (m > n) continue;
      for (int alphabet : {2, 4, 26}) {
        const std::vector<uint8_t> t = Text(n, alphabet, static_cast<uint32_t>(n + 31 * m));
        const std::vector<uint8_t> p = Text(m, alphabet, static_cast<uint32_t>(m * 3));
        std::string string(t.begin(), t.end()), pattern(p.begin(), p.end());
        for (size_t at : {size_t{0}, n - m, (n - m) / 2, size_t{32}, n}) {
          std::string s = string;
          if (at + m <= n && at != n) s.replace(at, m, pattern);
          const Prefixed ps(s), pp(pattern);
          A64_CHECK(Function09(pp.text, ps.text) == PositionModel(pattern, s),
                    "n=" << n << " m=" << m << " alphabet " << alphabet << " at " << at);
        }
      }
    }
  }
  const std::string run(5000, 'a');
  for (size_t m : {2, 9, 33}) {
    std::string pattern(m, 'a');
    pattern.back() = 'b';
    std::string s = run;
    s[4000] = 'b';
    const Prefixed ps(s), pp(pattern), pr(run);
    A64_CHECK(Function09(pp.text, ps.text) == PositionModel(pattern, s), "run, m=" << m);
    A64_CHECK(Function09(pp.text, pr.text) == 0, "absent in a run, m=" << m);
  }
}

}  // namespace

std::vector<Group> SearchGroups() {
  return {
      {"SearchNeon: planted and absent patterns", SearchPlantedAndAbsent},
      {"SearchNeon: repetitive input", SearchRepetitive},
      {"SearchNeon: length rules", SearchLengthRules},
      {"Function09: the NEON scan against find", PositionAgainstFind},
  };
}

}  // namespace quorlin_a64
