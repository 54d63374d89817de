// The linear-time fallback of the native filtering scans on its own, which
// the routines reach only on repetitive input: every pattern over a two-letter
// alphabet up to 7 bytes in every text up to 11, and longer random ones over
// three letters, against std::string_view::find.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "search/pair_scan.h"

namespace quorlin_test {
namespace {

std::string Word(uint32_t bits, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += (bits >> i & 1) ? 'b' : 'a';
  return s;
}

int64_t Expected(std::string_view text, std::string_view pattern) {
  const size_t at = text.find(pattern);
  return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

int64_t Got(std::string_view text, std::string_view pattern) {
  return TwoWay(reinterpret_cast<const uint8_t *>(text.data()), static_cast<int64_t>(text.size()),
                reinterpret_cast<const uint8_t *>(pattern.data()),
                static_cast<int64_t>(pattern.size()));
}

TEST(TwoWay, EveryShortWordOverTwoLetters) {
  for (int m = 1; m <= 7; ++m) {
    for (uint32_t p = 0; p < (1u << m); ++p) {
      const std::string pattern = Word(p, m);
      for (int n = 0; n <= 11; ++n) {
        for (uint32_t t = 0; t < (1u << n); ++t) {
          const std::string text = Word(t, n);
          ASSERT_EQ(Got(text, pattern), Expected(text, pattern)) << pattern << " in " << text;
        }
      }
    }
  }
}

TEST(TwoWay, LongerRandomWords) {
  std::mt19937 random(8);
  for (int round = 0; round < 20000; ++round) {
    const int alphabet = 2 + round % 2;
    std::string text(1 + random() % 300, 'a'), pattern(1 + random() % 40, 'a');
    for (char &c : text) c = static_cast<char>('a' + random() % alphabet);
    for (char &c : pattern) c = static_cast<char>('a' + random() % alphabet);
    if (round % 2 && pattern.size() <= text.size()) {
      pattern = text.substr(random() % (text.size() - pattern.size() + 1), pattern.size());
    }
    ASSERT_EQ(Got(text, pattern), Expected(text, pattern)) << pattern << " in " << text;
  }
}

}  // namespace
}  // namespace quorlin_test
