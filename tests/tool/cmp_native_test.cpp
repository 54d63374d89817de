// quorlin cmp: exit 0 for equal files, 1 for different ones, as cmp -s.
#include <string>

#include "tests/support/guarded.h"
#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using Cmp = ToolTest;

TEST_F(Cmp, AnswersEqualOrDifferent) {
  struct {
    std::string a, b;
    int status;
  } const cases[] = {
      {"abcdefghij", "abcdefghij", 0},
      {"abcdefghij", "abcdefghiJ", 1},
      {"abcdefghij", "Abcdefghij", 1},
      {"abcdefghij", "abcdeXghij", 1},
      {"abc", "abcd", 1},
      {"abcd", "abc", 1},
      {"", "", 0},
      {"", "a", 1},
      {std::string("\0\1\2", 3), std::string("\0\1\3", 3), 1},
      {std::string("\0\1\2", 3), std::string("\0\1\2", 3), 0},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run({"cmp", Write("a", c.a), Write("b", c.b)});
    EXPECT_EQ(r.status, c.status) << "'" << c.a << "' and '" << c.b << "'";
    EXPECT_EQ(r.out + r.err, "");
  }
}

// Large files are compared in pieces: a difference on either side of any
// piece boundary up to 8 MiB, and in the last byte, still counts.
TEST_F(Cmp, ComparesLargeFilesToTheirLastByte) {
  const std::vector<uint8_t> bytes = RandomBytes((9 << 20) + 5, 8);
  const std::string original(bytes.begin(), bytes.end());
  const std::string a = Write("a", original);
  EXPECT_EQ(Run({"cmp", a, Write("b", original)}).status, 0);
  for (size_t at : {size_t{0}, size_t{1} << 20, (size_t{1} << 20) - 1, size_t{4} << 20,
                    (size_t{4} << 20) - 1, size_t{8} << 20, original.size() - 1}) {
    std::string changed = original;
    changed[at] ^= 0x40;
    EXPECT_EQ(Run({"cmp", a, Write("b", changed)}).status, 1) << "byte " << at;
  }
}

TEST_F(Cmp, ReadsStandardInputForDash) {
  const std::string a = Write("a", "same bytes");
  EXPECT_EQ(Run({"cmp", "-", a}, "same bytes").status, 0);
  EXPECT_EQ(Run({"cmp", a, "-"}, "same bytes").status, 0);
  EXPECT_EQ(Run({"cmp", a, "-"}, "same byte").status, 1);
  EXPECT_EQ(Run({"cmp", a, "-"}, "Same bytes").status, 1);
}

TEST_F(Cmp, RefusesBadInput) {
  const std::string a = Write("a", "x");
  ExpectRefused({"cmp", a, Path("missing")}, "'" + Path("missing") + "'");
  ExpectRefused({"cmp", Path("missing"), a}, "No such file");
  ExpectRefused({"cmp", a, Path("")}, "Is a directory");
  ExpectRefused({"cmp", a}, "expected A B");
  ExpectRefused({"cmp", a, a, a}, "expected A B");
  ExpectRefused({"cmp", "-", "-"}, "standard input");
  ExpectRefused({"cmp", "--quiet", a, a}, "unknown option '--quiet'");
}

}  // namespace
}  // namespace quorlin_test
