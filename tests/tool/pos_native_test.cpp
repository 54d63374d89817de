// quorlin pos: the 1-based position of PATTERN in STRING, 0 and exit 1 when none.
#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using PosCommand = ToolTest;

TEST_F(PosCommand, PrintsTheOneBasedPosition) {
  struct {
    // The last two words are PATTERN and STRING, after any options; the failure message relies on
    // that order.
    std::vector<std::string> args;
    std::string out;
  } const cases[] = {
      {{"a", "xyza"}, "4\n"},
      {{"xyza", "xyza"}, "1\n"},
      {{"aba", "xababa"}, "2\n"},
      {{"cd", "abcd"}, "3\n"},
      {{"abcd", "abxdabcd"}, "5\n"},
      {{"abd", "abcabd"}, "4\n"},
      {{"abcde", "abcdxabcde"}, "6\n"},
      {{"abcd", "abc"}, "0\n"},
      {{"bc", "ab"}, "0\n"},
      {{"xyz", "abz"}, "0\n"},
      {{"a", ""}, "0\n"},
      {{"A", "a"}, "0\n"},
      {{"--hex", "0041", "410041"}, "2\n"},
      {{"--hex", "00", "4100"}, "2\n"},
      {{"--hex", "0041", ""}, "0\n"},
      {{"--", "-b", "a-b"}, "2\n"},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run(Words({"pos"}, c.args));
    EXPECT_EQ(r.out, c.out) << c.args[c.args.size() - 2] << " in " << c.args.back();
    // The expected output settles the status as well: a miss prints 0 and exits 1, where find
    // prints nothing. With --hex the position counts bytes, not digits, so 0041 in 410041 is at 2.
    EXPECT_EQ(r.status, c.out == "0\n" ? 1 : 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(PosCommand, RefusesBadInput) {
  // Only the pattern must not be empty; an empty STRING is a plain miss in the table above.
  ExpectRefused({"pos", "", "abc"}, "empty pattern");
  ExpectRefused({"pos", "--hex", "", "41"}, "empty pattern");
  // With --hex both words are decoded, and the message tells which of them was wrong.
  ExpectRefused({"pos", "--hex", "41", "4"}, "string is not bytes in hex");
  ExpectRefused({"pos", "--hex", "4x", "41"}, "pattern is not bytes in hex");
  ExpectRefused({"pos", "a"}, "expected PATTERN STRING");
  ExpectRefused({"pos", "a", "b", "c"}, "expected PATTERN STRING");
}

}  // namespace
}  // namespace quorlin_test
