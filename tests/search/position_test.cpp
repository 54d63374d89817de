#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quorlin.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

// Independent of the routine: where std::string_view::find finds it, 1-based.
int32_t Oracle(std::string_view pattern, std::string_view string) {
  if (pattern.empty()) return 0;
  const size_t at = string.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

// Writes the length, then the text, at `at`; returns the first character.
const uint8_t *PutPrefixed(uint8_t *at, std::string_view text, int32_t length) {
  std::memcpy(at, &length, sizeof length);
  std::memcpy(at + 4, text.data(), text.size());
  return at + 4;
}

// A length-prefixed string in storage of its own, with `after` just past
// the text and its first character at an odd address.
class Prefixed {
 public:
  Prefixed(std::string_view text, int32_t length, char after = '\0')
      : storage_(text.size() + 7, static_cast<uint8_t>(after)),
        text_(PutPrefixed(storage_.data() + 1, text, length)) {}
  const uint8_t *text() const { return text_; }

 private:
  std::vector<uint8_t> storage_;
  const uint8_t *text_;
};

constexpr int32_t kTextLength = INT32_MIN;  // the prefix holds the text's own length
const char *const kNull = nullptr;

struct Case {
  const char *pattern;
  const char *string;
  int32_t expected;
  int32_t pattern_length = kTextLength;
  int32_t string_length = kTextLength;
  char after = '\0';  // the byte just past the string
};

const uint8_t *Make(std::vector<Prefixed> &keep, const char *text, int32_t length, char after) {
  if (text == nullptr) return nullptr;
  const int32_t own = static_cast<int32_t>(std::strlen(text));
  keep.emplace_back(text, length == kTextLength ? own : length, after);
  return keep.back().text();
}

TEST(Function09, Cases) {
  const Case cases[] = {
      {"a", "xyza", 4},
      {"xyza", "xyza", 1},
      {"aba", "xababa", 2},
      {"cd", "abcd", 3},
      {"abcd", "abxdabcd", 5},
      {"abd", "abcabd", 4},
      {"abce", "abcdabce", 5},
      {"abcdf", "abcdeabcdf", 6},
      {"abcdef", "abcde", 0},
      {"xyz", "abz", 0},
      {"bc", "ab", 0, kTextLength, kTextLength, 'c'},
      {"b", "a", 0, kTextLength, kTextLength, 'b'},
      {"", "abc", 0},
      {kNull, "abc", 0},
      {"a", kNull, 0},
      {kNull, kNull, 0},
      {"", "", 0},
      {"a", "", 0},
      {"a", "aaa", 0, -1},
      {"a", "aaa", 0, kTextLength, -3},
      {"a", "aaa", 0, -5, -3},
      {"a", "aaa", 0, INT32_MIN + 1, 3},
      {"ca", "abcabc", 0, kTextLength, 3},  // an occurrence past the length is not seen
      {"abc", "abcabc", 1, 2},              // only the first two characters are sought
  };
  for (const Case &c : cases) {
    std::vector<Prefixed> keep;
    keep.reserve(2);
    const uint8_t *pattern = Make(keep, c.pattern, c.pattern_length, '\0');
    const uint8_t *string = Make(keep, c.string, c.string_length, c.after);
    EXPECT_EQ(Function09(pattern, string), c.expected)
        << (c.pattern ? c.pattern : "null") << " in " << (c.string ? c.string : "null");
  }
}

std::string RandomText(std::mt19937 &random, size_t n, int alphabet) {
  std::string s(n, 'a');
  for (char &ch : s) ch = static_cast<char>('a' + random() % alphabet);
  return s;
}

// Every string length from 0 to 12 takes the unrolled scan through each way it
// ends; the string and the pattern end at an inaccessible page, so a read of
// one character past either faults.
TEST(Function09, MatchesOracleAtEveryShortLengthEndingAtAFence) {
  FencedPages string_pages(4096), pattern_pages(4096);
  std::mt19937 random(3);
  for (int32_t n = 0; n <= 12; ++n) {
    for (int32_t m = 1; m <= 5; ++m) {
      for (int alphabet : {2, 3}) {
        for (int round = 0; round < 40; ++round) {
          const std::string string = RandomText(random, n, alphabet);
          std::string pattern = RandomText(random, m, alphabet);
          if (round % 2 == 0 && m <= n) pattern = string.substr(random() % (n - m + 1), m);
          const uint8_t *s = PutPrefixed(string_pages.EndingAtFence(n + 4), string, n);
          const uint8_t *p = PutPrefixed(pattern_pages.EndingAtFence(m + 4), pattern, m);
          ASSERT_EQ(Function09(p, s), Oracle(pattern, string))
              << "'" << pattern << "' in '" << string << "'";
        }
      }
    }
  }
}

// Longer strings and patterns, at every alignment of the string.
TEST(Function09, MatchesOracleOnLongerText) {
  std::mt19937 random(4);
  for (int32_t n : {13, 14, 15, 16, 17, 63, 64, 65, 300, 1000}) {
    for (int round = 0; round < 60; ++round) {
      const int32_t m = 1 + static_cast<int32_t>(random() % 40);
      const std::string string = RandomText(random, n, 2 + round % 3);
      std::string pattern = RandomText(random, m, 2 + round % 3);
      if (round % 2 == 0 && m <= n) pattern = string.substr(random() % (n - m + 1), m);
      GuardedBuffer string_storage(n + 4, round % 8), pattern_storage(m + 4, round % 5);
      const uint8_t *s = PutPrefixed(string_storage.data(), string, n);
      const uint8_t *p = PutPrefixed(pattern_storage.data(), pattern, m);
      ASSERT_EQ(Function09(p, s), Oracle(pattern, string))
          << "'" << pattern << "' in '" << string << "'";
    }
  }
}

std::string Repeated(std::string_view unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  s.resize(n);
  return s;
}

// Every string length up to 160, so every alignment of the end within 64
// bytes and every partial last block of a word or vector scan: the string
// and the pattern each end at an inaccessible page or have their length
// field start just after one.
TEST(Function09, MatchesOracleFencedAtEveryAlignment) {
  FencedPages string_pages(4096), pattern_pages(4096);
  std::mt19937 random(5);
  for (int32_t n = 1; n <= 160; ++n) {
    const std::string string = RandomText(random, n, 3);
    for (int fences = 0; fences < 4; ++fences) {
      uint8_t *s_at =
          fences & 1 ? string_pages.EndingAtFence(n + 4) : string_pages.StartingAfterFence(n + 4);
      const uint8_t *s = PutPrefixed(s_at, string, n);
      for (int32_t m : {1, 2, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 64, n}) {
        if (m > n) continue;
        for (int32_t from : {0, n - m, static_cast<int32_t>(random() % (n - m + 1)), -1}) {
          std::string pattern = string.substr(from < 0 ? 0 : from, m);
          if (from < 0) pattern[m / 2] = 'x';
          uint8_t *p_at = fences & 2 ? pattern_pages.EndingAtFence(m + 4)
                                     : pattern_pages.StartingAfterFence(m + 4);
          const uint8_t *p = PutPrefixed(p_at, pattern, m);
          ASSERT_EQ(Function09(p, s), Oracle(pattern, string))
              << "'" << pattern << "' in '" << string << "'";
        }
      }
    }
  }
}

// Strings of 1200 characters, the pattern taken from every offset, and a
// changed copy of it that is absent or found elsewhere. The texts: random
// letters, where nearly every pair of characters rules windows out; random
// bytes; letters mixed with twins that differ from them in the top bit only;
// and "ab" repeated for the first half, then random letters, with patterns
// in the second half that start with "abab", so that the first half's pairs
// are nearly all the pattern's. The string and the pattern end at an
// inaccessible page.
TEST(Function09, MatchesOracleFromEveryOffsetOfLongText) {
  FencedPages string_pages(4096), pattern_pages(4096);
  std::mt19937 random(6);
  const int32_t n = 1200;
  const char twins[] = {'a', 'b', 'c', '\xE1', '\xE2', '\xE3'};
  for (int kind = 0; kind < 4; ++kind) {
    std::string text(n, 'a');
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t r = random();
      if (kind == 0) text[i] = static_cast<char>('a' + r % 26);
      if (kind == 1) text[i] = static_cast<char>(r);
      if (kind == 2) text[i] = twins[r % 6];
      if (kind == 3) text[i] = i < n / 2 ? "ab"[i % 2] : static_cast<char>('a' + r % 26);
    }
    for (int32_t m : {7, 8, 9, 16, 17, 33, 100}) {
      for (int32_t from = 0; from <= n - m; ++from) {
        std::string string = text;
        if (kind == 3 && from >= n / 2) string.replace(from, m / 2, Repeated("ab", m / 2));
        const uint8_t *s = PutPrefixed(string_pages.EndingAtFence(n + 4), string, n);
        std::string pattern = string.substr(from, m);
        for (bool changed : {false, true}) {
          if (changed) pattern[from % m] ^= 0x10;
          const uint8_t *p = PutPrefixed(pattern_pages.EndingAtFence(m + 4), pattern, m);
          ASSERT_EQ(Function09(p, s), Oracle(pattern, string))
              << "kind " << kind << ", " << m << " characters from " << from
              << (changed ? ", changed" : "");
        }
      }
    }
  }
}

// A repeated unit with the pattern nearly matching everywhere: one byte of
// the repetition changed near its start, middle or end, at the string's end
// or absent. The string ends at an inaccessible page.
TEST(Function09, MatchesOracleOnRepetitiveText) {
  FencedPages pages(8192);
  for (const char *unit : {"a", "ab", "aab", "aaaaaaab"}) {
    for (int32_t m : {2, 3, 8, 16, 17, 33, 100}) {
      for (int variant = 0; variant < 4; ++variant) {
        std::string pattern = Repeated(unit, m);
        if (variant > 0) pattern[variant == 1 ? 1 : variant == 2 ? m / 2 : m - 2] = 'z';
        for (int32_t n : {m, 999, 6001}) {
          for (bool present : {true, false}) {
            std::string string = Repeated(unit, n);
            if (present) string.replace(n - m, m, pattern);
            const uint8_t *s = PutPrefixed(pages.EndingAtFence(n + 4), string, n);
            std::vector<uint8_t> p_storage(m + 4);
            const uint8_t *p = PutPrefixed(p_storage.data(), pattern, m);
            ASSERT_EQ(Function09(p, s), Oracle(pattern, string))
                << "'" << pattern << "' in " << n << " bytes of " << unit;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorlin_test
