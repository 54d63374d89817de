// Every command with a standard stream closed (0<&-, >&-, 2>&-): one that
// needs the stream fails in one line with the system's reason and status 2,
// one that does not runs as usual, and no file the tool opens takes the
// closed stream's place.
#include <string>
#include <vector>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using ClosedStream = ToolTest;

TEST_F(ClosedStream, StandardInputIsToldOfWhereItIsRead) {
  const std::string b = Write("b", "abc"), out = Write("out", "keep");
  closed_streams_ = {0};
  const std::vector<std::vector<std::string>> reading = {
      {"cmp", "-", b},
      {"cmp", "--mask", "-", b, b},
      {"crc"},
      {"crc", "-"},
      {"find", "x"},
      {"normalize"},
      {"transform", "--op", "not", "--width", "1", "-", out},
      {"transform", "--op", "not", "--width", "1"},
  };
  for (const std::vector<std::string> &args : reading) {
    ExpectRefused(args, "cannot read standard input: Bad file descriptor");
  }
  EXPECT_EQ(Read(out), "keep");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"b", "out"}));
  // Commands that do not read it.
  const ToolResult crc = Run({"crc", b});
  EXPECT_EQ(crc.out, "b73d8601  " + b + "\n");
  EXPECT_EQ(crc.status, 0) << crc.err;
  EXPECT_EQ(Run({"cmp", b, b}).status, 0);
  EXPECT_EQ(Run({"transform", "--op", "inc", "--width", "1", b, out}).status, 0);
  EXPECT_EQ(Read(out), "bcd");
}

TEST_F(ClosedStream, StandardOutputIsToldOfWhereItIsWritten) {
  const std::string a = Write("a", "abc"), out = Path("out");
  closed_streams_ = {1};
  const std::vector<std::vector<std::string>> writing = {
      {"--help"},
      {"--version"},
      {"crc", "--help"},
      {"crc", a},
      {"find", "b", a},
      {"info"},
      {"normalize", a},
      {"pos", "b", "abc"},
      {"powmod", "4", "13", "497"},
      {"transform", "--op", "not", "--width", "1", a},
  };
  for (const std::vector<std::string> &args : writing) {
    ExpectRefused(args, "cannot write standard output: Bad file descriptor");
  }
  // Commands that print nothing, or write a file.
  EXPECT_EQ(Run({"cmp", a, a}).status, 0);
  EXPECT_EQ(Run({"cmp", a, out}).status, 2);  // no such file: told on stderr
  ASSERT_EQ(Run({"transform", "--op", "inc", "--width", "1", a, out}).status, 0);
  EXPECT_EQ(Read(out), "bcd");
}

// With standard error closed a failure cannot be told, but its status is
// still 2, and the output file the tool opens is not written through it.
TEST_F(ClosedStream, StandardErrorClosedKeepsTheStatusAndTheOutput) {
  const std::string a = Write("a", "abc"), out = Path("out");
  closed_streams_ = {2};
  const ToolResult missing = Run({"crc", Path("missing")});
  EXPECT_EQ(missing.status, 2);
  ASSERT_EQ(Run({"transform", "--op", "inc", "--width", "1", a, out}).status, 0);
  EXPECT_EQ(Read(out), "bcd");
  closed_streams_ = {0, 1, 2};
  EXPECT_EQ(Run({"transform", "--op", "inc", "--width", "1", a, out}).status, 0);
  EXPECT_EQ(Read(out), "bcd");
  EXPECT_EQ(Run({"transform", "--op", "inc", "--width", "1", "-", out}).status, 2);
  EXPECT_EQ(Read(out), "bcd");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a", "out"}));
}

}  // namespace
}  // namespace quorlin_test
