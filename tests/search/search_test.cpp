#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

using Table = std::array<int32_t, 256>;

// Independent of the routine: where std::search finds the pattern.
int32_t Oracle(const uint8_t *buffer, int32_t n, const uint8_t *pattern, int32_t m) {
  if (m < 0 || m > n) return -1;
  if (m == 0) return 0;
  const uint8_t *at = std::search(buffer, buffer + n, pattern, pattern + m);
  return at == buffer + n ? -1 : static_cast<int32_t>(at - buffer);
}

// For each byte value, its distance from the pattern's end at its last
// occurrence, or m where it does not occur.
Table ModelTable(const uint8_t *pattern, int32_t m) {
  Table t;
  t.fill(m);
  for (int32_t i = 0; i < m; ++i) t[pattern[i]] = m - 1 - i;
  return t;
}

// Only the DLL keeps the skip table in the shared WorkArea; natively each
// call has its own.
#if defined(_WIN32)
constexpr bool kTableInWorkArea = true;
#else
constexpr bool kTableInWorkArea = false;
#endif

Table TableInWorkArea() {
  Table t;
  std::memcpy(t.data(), WorkArea, sizeof t);
  return t;
}

std::vector<uint8_t> WorkAreaNow() {
  return std::vector<uint8_t>(WorkArea, WorkArea + sizeof WorkArea);
}

// Random content in the whole WorkArea, so that an unwritten or half-written
// table shows.
void ScribbleOnWorkArea(uint32_t seed) {
  const std::vector<uint8_t> bytes = RandomBytes(sizeof WorkArea, seed);
  std::memcpy(WorkArea, bytes.data(), bytes.size());
}

const uint8_t *Bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

class Search : public testing::TestWithParam<const Candidate *> {
 protected:
  int32_t Call(const void *buffer, const void *pattern, int32_t n, int32_t m) {
    return As<SearchRoutine>(GetParam())(buffer, pattern, n, m);
  }

  // The result is the oracle's. In the DLL the table is the pattern's after
  // a call that passed the checks with a pattern of one byte or more and as
  // it was after any other, and the WorkArea past the table, which the search
  // does not own, is as it was. Natively no search touches the WorkArea.
  void ExpectSearch(const uint8_t *buffer, int32_t n, const uint8_t *pattern, int32_t m) {
    ScribbleOnWorkArea(static_cast<uint32_t>(n * 41 + m));
    const std::vector<uint8_t> before = WorkAreaNow();
    ASSERT_EQ(Call(buffer, pattern, n, m), Oracle(buffer, n, pattern, m))
        << "n=" << n << " m=" << m;
    if (kTableInWorkArea && m >= 1 && m <= n) {
      ASSERT_EQ(TableInWorkArea(), ModelTable(pattern, m)) << "n=" << n << " m=" << m;
      ASSERT_TRUE(std::equal(before.begin() + 1024, before.end(), WorkArea + 1024))
          << "wrote past the table, n=" << n << " m=" << m;
    } else {
      ASSERT_EQ(WorkAreaNow(), before) << "n=" << n << " m=" << m;
    }
  }
};

// Small alphabets make the pattern's last byte frequent, so most windows are
// verified and many fail late. Patterns come from the buffer (a match exists),
// from the buffer with the first byte changed (verification fails at its
// last step) and at random. The buffer ends at an inaccessible page or starts
// just after one, and the pattern ends at one, so a read outside either faults.
TEST_P(Search, MatchesOracleOnRandomText) {
  const int32_t sizes[] = {1,  2,  3,  5,  8,   15,  16,   17,   31,
                           39, 40, 41, 64, 100, 255, 1000, 1024, 4096};
  FencedPages buffer_pages(4096), pattern_pages(64);
  std::mt19937 random(1);
  for (int alphabet : {2, 3, 4, 256}) {
    for (int32_t n : sizes) {
      std::vector<uint8_t> text(static_cast<size_t>(n));
      for (uint8_t &b : text) b = static_cast<uint8_t>('a' + random() % alphabet);
      uint8_t *buffer = n % 2 ? buffer_pages.EndingAtFence(text.size())
                              : buffer_pages.StartingAfterFence(text.size());
      std::memcpy(buffer, text.data(), text.size());
      for (int32_t m = 1; m <= 40; ++m) {
        for (int kind = 0; kind < 3; ++kind) {
          std::vector<uint8_t> sought(static_cast<size_t>(m));
          if (kind < 2 && m <= n) {
            const size_t from = random() % (n - m + 1);
            std::copy(text.begin() + from, text.begin() + from + m, sought.begin());
            if (kind == 1) sought[0] ^= 1;
          } else {
            for (uint8_t &b : sought) b = static_cast<uint8_t>('a' + random() % alphabet);
          }
          uint8_t *pattern = pattern_pages.EndingAtFence(sought.size());
          std::memcpy(pattern, sought.data(), sought.size());
          ASSERT_NO_FATAL_FAILURE(ExpectSearch(buffer, n, pattern, m));
        }
      }
    }
  }
}

std::string Repeat(const std::string &s, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += s;
  return r;
}

struct Case {
  const char *what;
  std::string buffer, pattern;
  int32_t expected;
};

TEST_P(Search, Cases) {
  const Case cases[] = {
      {"one byte is a byte scan", "bbbab", "a", 3},
      {"one byte, absent", "bbbbb", "a", -1},
      {"overlapping, repeated byte", "aaaa", "aaa", 0},
      {"overlapping", "xababa", "aba", 1},
      {"ends on the last byte", "abcxyz", "xyz", 3},
      {"equal length, equal", "abcd", "abcd", 0},
      {"equal length, last byte differs", "abce", "abcd", -1},
      {"equal length, first byte differs", "xbcd", "abcd", -1},
      {"longer pattern", "ab", "abc", -1},
      {"empty buffer", "", "a", -1},
      {"late match after many last-byte hits", std::string(3000, 'b') + "ab", "ab", 3000},
      {"late match, every window fails at its first byte", Repeat("ab", 1000) + "cab", "cab", 2000},
      {"shift lands past a partial match", "abcabdabc", "abd", 3},
      {"first of two occurrences", "xxabcxxabc", "abc", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t n = static_cast<int32_t>(c.buffer.size());
    const int32_t m = static_cast<int32_t>(c.pattern.size());
    EXPECT_EQ(Oracle(Bytes(c.buffer), n, Bytes(c.pattern), m), c.expected);
    ExpectSearch(Bytes(c.buffer), n, Bytes(c.pattern), m);
  }
}

// Inputs where nearly every window passes a first-and-last-byte filter and
// fails late, which drive a filtering search into its linear fallback: the
// text is a unit repeated, the pattern that unit repeated with one byte
// changed (near the start, the middle or the end), or plain, and it occurs
// at the end, straddling a late block boundary, or not at all. The buffer
// ends at an inaccessible page.
TEST_P(Search, RepetitiveInputs) {
  FencedPages pages(8192);
  const char *const units[] = {"a", "ab", "aab", "abcabd", "aaaaaaab"};
  const int32_t lengths[] = {2, 3, 8, 15, 16, 17, 31, 32, 33, 64, 100, 1000};
  for (const char *unit : units) {
    for (int32_t m : lengths) {
      for (int variant = 0; variant < 4; ++variant) {
        std::string sought = Repeat(unit, m);
        sought.resize(static_cast<size_t>(m));
        if (variant > 0) {
          const size_t at = variant == 1 ? 1 : variant == 2 ? m / 2 : m - 2;
          sought[at] = sought[at] == 'z' ? 'y' : 'z';
        }
        for (int32_t n : {m, 999, 4096, 6001}) {
          if (n < m) continue;
          for (int place = 0; place < 3; ++place) {
            std::string text = Repeat(unit, n);
            text.resize(static_cast<size_t>(n));
            if (place == 0) text.replace(static_cast<size_t>(n - m), m, sought);
            if (place == 1 && n >= m + 40) text.replace(static_cast<size_t>(n - m - 37), m, sought);
            uint8_t *buffer = pages.EndingAtFence(text.size());
            std::memcpy(buffer, text.data(), text.size());
            SCOPED_TRACE(std::string("unit ") + unit + ", pattern " + sought.substr(0, 40));
            ASSERT_NO_FATAL_FAILURE(ExpectSearch(buffer, n, Bytes(sought), m));
          }
        }
      }
    }
  }
}

// Every length up to 160 (so every alignment of the end within 64 bytes and
// every partial last block), the buffer and the pattern each ending at an
// inaccessible page or starting just after one, patterns that occur at the
// start, at the end, at random or not at all.
TEST_P(Search, FencedAtEveryAlignment) {
  FencedPages buffer_pages(4096), pattern_pages(4096);
  std::mt19937 random(2);
  for (int32_t n = 1; n <= 160; ++n) {
    std::vector<uint8_t> text(static_cast<size_t>(n));
    for (uint8_t &b : text) b = static_cast<uint8_t>('a' + random() % 3);
    for (int fences = 0; fences < 4; ++fences) {
      uint8_t *buffer = fences & 1 ? buffer_pages.EndingAtFence(text.size())
                                   : buffer_pages.StartingAfterFence(text.size());
      std::memcpy(buffer, text.data(), text.size());
      for (int32_t m : {1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 40, 64, 65, 100, n}) {
        if (m > n) continue;
        for (int32_t from : {0, n - m, static_cast<int32_t>(random() % (n - m + 1)), -1}) {
          std::vector<uint8_t> sought(text.begin(), text.begin() + m);
          if (from >= 0) {
            std::copy(text.begin() + from, text.begin() + from + m, sought.begin());
          } else {
            sought[m / 2] = 'x';
          }
          uint8_t *pattern = fences & 2 ? pattern_pages.EndingAtFence(sought.size())
                                        : pattern_pages.StartingAfterFence(sought.size());
          std::memcpy(pattern, sought.data(), sought.size());
          ASSERT_NO_FATAL_FAILURE(ExpectSearch(buffer, n, pattern, m));
        }
      }
    }
  }
}

#if defined(_WIN32)
// Written out rather than from the model, which the other tests trust.
TEST_P(Search, TableOfARepetitivePattern) {
  ScribbleOnWorkArea(5);
  EXPECT_EQ(Call("xxabcab", "abcab", 7, 5), 2);
  const Table table = TableInWorkArea();
  for (int b = 0; b < 256; ++b) {
    const int32_t expected = b == 'a' ? 1 : b == 'b' ? 0 : b == 'c' ? 2 : 5;
    EXPECT_EQ(table[b], expected) << "byte " << b;
  }
}
#endif

// The lengths fail the checks: -1, nothing read (the pointers are null) and
// nothing written.
TEST_P(Search, FailedChecksLeaveWorkAreaUntouched) {
  const struct {
    int32_t n, m;
  } cases[] = {{0, 1},   {5, 6},         {5, -1},         {-1, 0},         {-1, 1},
               {-5, -1}, {INT32_MIN, 0}, {10, INT32_MIN}, {INT32_MAX, -1}, {0, INT32_MAX}};
  ScribbleOnWorkArea(9);
  const std::vector<uint8_t> before = WorkAreaNow();
  for (const auto &c : cases) {
    EXPECT_EQ(Call(nullptr, nullptr, c.n, c.m), -1) << "n=" << c.n << " m=" << c.m;
    EXPECT_EQ(WorkAreaNow(), before) << "n=" << c.n << " m=" << c.m;
  }
}

TEST_P(Search, EmptyPatternGivesZeroAndTouchesNothing) {
  ScribbleOnWorkArea(11);
  const std::vector<uint8_t> before = WorkAreaNow();
  for (int32_t n : {0, 1, 4096, INT32_MAX}) {
    EXPECT_EQ(Call(nullptr, nullptr, n, 0), 0) << "n=" << n;
    EXPECT_EQ(WorkAreaNow(), before) << "n=" << n;
  }
}

// In the DLL a buffer inside the WorkArea is scanned with the table already
// written: the pattern 04 00 00 00 gives byte 0 the entry 0 and byte 1 the
// entry 4, whose bytes at offset 4 are the pattern itself. Before the call
// the area holds 0xEE only, where the pattern does not occur, and natively,
// where no search writes there, it still does not.
TEST_P(Search, ScansTheWorkAreaAfterWritingTheTable) {
  std::memset(WorkArea, 0xEE, sizeof WorkArea);
  const uint8_t pattern[] = {4, 0, 0, 0};
  EXPECT_EQ(Call(WorkArea, pattern, 1024, 4), kTableInWorkArea ? 4 : -1);
}

#if defined(__i386__) || defined(__x86_64__)
// Empties the x87 register stack, whatever an earlier test left there, and
// keeps the control word.
void EmptyX87() {
  uint16_t control;
  __asm__ volatile("fnstcw %0\n\tfninit\n\tfldcw %0" : "+m"(control));
}

// An MMX fill that left the MMX state in place would leave the x87 register
// stack full, and the next x87 operation would give a NaN.
TEST_P(Search, LeavesTheX87UnitUsable) {
  EmptyX87();
  EXPECT_EQ(Call("abcabc", "ca", 6, 2), 2);
  volatile long double factor = 1.25L;
  const long double product = factor * 3;
  EXPECT_EQ(product, 3.75L);
}
#endif

INSTANTIATE_TEST_SUITE_P(All, Search, testing::ValuesIn(RunnableCandidates(kSlotSearch)),
                         CandidateName<testing::TestParamInfo<const Candidate *>>);

}  // namespace
}  // namespace quorlin_test
