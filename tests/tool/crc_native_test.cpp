// quorlin crc: the two-lane CRC of each file, in one Function03 call each.
#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using CrcCommand = ToolTest;

TEST_F(CrcCommand, PrintsTheKnownValues) {
  struct {
    std::vector<std::string> options;
    std::string content, value;
  } const cases[] = {
      {{}, "a", "a864db20"},
      {{}, "ab", "0d4326d9"},
      {{}, "abc", "b73d8601"},
      {{"--init", "ffffffff"}, "abc", "f9825dc8"},
      {{"--init=0xFFFFFFFF"}, "abc", "f9825dc8"},
      // Even and odd lanes over equal bytes cancel out, whatever the start.
      {{"--init", "12345678"}, "aabb", "00000000"},
      // An empty file leaves the start value as it is.
      {{"--init", "12345678"}, "", "12345678"},
      {{}, "", "00000000"},
  };
  for (const auto &c : cases) {
    const std::string file = Write("file", c.content);
    const ToolResult r = Run(Words({"crc"}, c.options, {file}));
    EXPECT_EQ(r.out, c.value + "  " + file + "\n") << "'" << c.content << "'";
    EXPECT_EQ(r.status, 0);
  }
}

// Each file from the start value, in one call over its whole content: the
// value of abcd is not that of cd started from the value of ab.
TEST_F(CrcCommand, TakesEachFileWholeAndApart) {
  const std::string abcd = Write("abcd", "abcd"), ab = Write("ab", "ab"), cd = Write("cd", "cd");
  const ToolResult r = Run({"crc", ab, abcd, "-"}, "abc");
  EXPECT_EQ(r.out, "0d4326d9  " + ab + "\n" + "6cac0fd6  " + abcd + "\n" + "b73d8601  -\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Run({"crc", "--init", "0d4326d9", cd}).out, "1e475005  " + cd + "\n");
  EXPECT_EQ(Run({"crc"}, "abc").out, "b73d8601  -\n");
}

TEST_F(CrcCommand, ReportsAnUnreadableFileAndGoesOn) {
  const std::string a = Write("a", "a");
  const ToolResult r = Run({"crc", Path("missing"), a});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "a864db20  " + a + "\n");
  EXPECT_EQ(r.err,
            "quorlin: crc: cannot open '" + Path("missing") + "': No such file or directory\n");
}

TEST_F(CrcCommand, RefusesBadInput) {
  const std::string a = Write("a", "a");
  ExpectRefused({"crc", "--init", "100000000", a}, "does not fit in 4 bytes");
  ExpectRefused({"crc", "--init", "xyz", a}, "not a hex number: 'xyz'");
  ExpectRefused({"crc", "--init", "", a}, "not a hex number");
  ExpectRefused({"crc", "--init"}, "--init needs a value");
  ExpectRefused({"crc", Sparse("big", uint64_t{1} << 32, 0, "x")}, "more than 4294967295 bytes");
}

// A file is held once, in one buffer of its size: 96 MiB fit in 144 MiB of
// address space (a buffer grown by doubling as it is read would not), and a
// file that does not fit is told about in one line.
TEST_F(CrcCommand, HoldsTheFileOnce) {
#if defined(QUORLIN_TOOL_EMULATOR)
  GTEST_SKIP() << "the emulator needs more address space than the limits leave";
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limits leave";
#endif
  const std::string big = Sparse("big", uint64_t{96} << 20, 0, "");
  launcher_ = {"/bin/sh", "-c", "ulimit -v 147456 && exec \"$@\"", "sh"};
  const ToolResult r = Run({"crc", big});
  EXPECT_EQ(r.out, "00000000  " + big + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  launcher_ = {"/bin/sh", "-c", "ulimit -v 65536 && exec \"$@\"", "sh"};
  ExpectRefused({"crc", big}, "crc: not enough memory for the input");
}

// Output that cannot be written stops at the first file, in one line with
// the command and the reason.
TEST_F(CrcCommand, ReportsAFullDiskOnce) {
  const std::string a = Write("a", "a");
  launcher_ = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
  const ToolResult r = Run({"crc", a, a, a});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quorlin: crc: cannot write standard output: No space left on device\n");
}

}  // namespace
}  // namespace quorlin_test
