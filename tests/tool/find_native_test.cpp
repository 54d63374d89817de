// quorlin find: the 0-based offset of the leftmost occurrence, exit 1 when none.
#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using FindCommand = ToolTest;

// Where occurrences overlap the lowest offset counts: "aba" lies in "xababa" at 1 and at 3, and 1
// is printed. Contents with NUL bytes are built with an explicit length, because a plain literal
// would end at the first NUL.
TEST_F(FindCommand, PrintsTheOffsetOfTheLeftmostOccurrence) {
  struct {
    std::string content;
    std::vector<std::string> pattern;  // the arguments before FILE
    std::string out;
    // 0 when found and 1 when not, which keeps a missing pattern apart from the 2 of refused
    // input.
    int status;
  } const cases[] = {
      {"hello world", {"world"}, "6\n", 0},
      {"xababa", {"aba"}, "1\n", 0},
      {"aaaa", {"aaa"}, "0\n", 0},
      {"abcabd", {"abd"}, "3\n", 0},
      {"abc", {"c"}, "2\n", 0},
      {"abc", {"abc"}, "0\n", 0},
      {"abc", {"abcd"}, "", 1},
      {"", {"a"}, "", 1},
      {"Hello", {"hello"}, "", 1},
      {"xyz", {"--", "-y"}, "", 1},
      {"x-yz", {"--", "-y"}, "1\n", 0},
      {std::string("\1\0\xFF\0\xFF", 5), {"--hex", "00ff"}, "1\n", 0},
      {std::string("\1\0\xFF\0\xFF", 5), {"--hex", "FF00FF"}, "2\n", 0},
      {"ab", {"--hex", "6263"}, "", 1},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run(Words({"find"}, c.pattern, {Write("file", c.content)}));
    EXPECT_EQ(r.status, c.status) << c.pattern.back() << " in " << c.content;
    EXPECT_EQ(r.out, c.out) << c.pattern.back() << " in " << c.content;
    // Not finding the pattern is an answer, not an error, so stderr stays empty for the exit 1
    // rows too.
    EXPECT_EQ(r.err, "");
  }
}

// Large inputs are searched in windows: an occurrence that starts or ends at,
// or straddles, any power-of-two boundary up to 8 MiB is found at its exact
// offset, and so is one that ends on the last byte.
TEST_F(FindCommand, FindsOccurrencesAcrossWindowBoundaries) {
  const std::string pattern = "QUORLIN!";
  // Just over 9 MiB, so that the last boundary tried, 8 MiB, still has data after it.
  const uint64_t size = (9 << 20) + 100;
  std::vector<uint64_t> offsets = {size - pattern.size()};
  for (uint64_t boundary = 1 << 16; boundary <= (8 << 20); boundary <<= 1) {
    // With 8 pattern bytes, 0 starts on the boundary, 8 ends right before it, and 1, 4 and 7 put
    // that many bytes before it and the rest after.
    for (uint64_t before : {0, 1, 4, 7, 8}) offsets.push_back(boundary - before);
  }
  for (uint64_t at : offsets) {
    // Sparse truncates "large" each time, so the pattern of the previous round is gone and only
    // the one at this offset can be found.
    const ToolResult r = Run({"find", pattern, Sparse("large", size, at, pattern)});
    EXPECT_EQ(r.out, std::to_string(at) + "\n");
    EXPECT_EQ(r.status, 0) << "at " << at;
  }
  // Seven of the eight pattern bytes followed by zeros are no match.
  EXPECT_EQ(Run({"find", pattern, Sparse("large", size, 0, "QUORLIN")}).status, 1);
}

TEST_F(FindCommand, ReadsStandardInput) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"find", "wor"}, std::vector<std::string>{"find", "wor", "-"}}) {
    const ToolResult r = Run(args, "hello world");
    EXPECT_EQ(r.out, "6\n");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(Run({"find", "xyz"}, "hello world").status, 1);
}

TEST_F(FindCommand, RefusesBadInput) {
  const std::string file = Write("file", "abc");
  ExpectRefused({"find", "", file}, "empty pattern");
  ExpectRefused({"find", "--hex", "", file}, "empty pattern");
  // Three digits leave half a byte over; the next call has an even count but a character that is
  // no hex digit.
  ExpectRefused({"find", "--hex", "abc", file}, "not bytes in hex");
  ExpectRefused({"find", "--hex", "0g", file}, "'0g'");
  ExpectRefused({"find", "a", Path("missing")}, "cannot open '" + Path("missing") + "'");
  // Path("") is the scratch folder itself.
  ExpectRefused({"find", "a", Path("")}, "Is a directory");
  ExpectRefused({"find"}, "expected PATTERN [FILE]");
  ExpectRefused({"find", "a", file, file}, "expected PATTERN [FILE]");
  ExpectRefused({"find", "-x", file}, "unknown option '-x'");
}

}  // namespace
}  // namespace quorlin_test
