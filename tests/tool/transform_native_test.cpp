// quorlin transform: Function07 over a file, written to OUT only when complete.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/guarded.h"
#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using TransformCommand = ToolTest;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  // The cast brings values from 128 up into a char with the same bits, and push_back keeps zeros,
  // which a string literal would end at.
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Elements are little-endian: FF FF plus 0xffff is 0x1fffe, cut to 0xfffe and stored as FE FF. The
// operand is a hex number even without 0x, so 0102030405060708 meets the bytes in reverse order.
// Input shorter than one element passes through unchanged, and the name of the operation may be in
// upper case.
TEST_F(TransformCommand, GivesTheKnownResults) {
  struct {
    // Each row starts with --op and its name and has at least four words, because the failure
    // messages index words 1 and 3.
    std::vector<std::string> options;
    std::string in, out;
  } const cases[] = {
      // 4-byte ADD carries across bytes; the ninth byte is no whole element.
      {{"--op", "add", "--width", "4", "--operand", "1"},
       Bytes({1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9}),
       Bytes({2, 2, 3, 0xFF, 0, 0, 0, 0, 9})},
      {{"--op", "add", "--width", "2", "--operand", "0xffff"},
       Bytes({0xFF, 0xFF, 0, 1}),
       Bytes({0xFE, 0xFF, 0xFF, 0})},
      {{"--op", "sub", "--width", "4", "--operand", "1"},
       Bytes({0, 0, 1, 0}),
       Bytes({0xFF, 0xFF, 0, 0})},
      {{"--op", "xor", "--width", "8", "--operand", "0102030405060708"},
       std::string(8, '\0'),
       Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
      {{"--op", "xor", "--width", "1", "--operand", "ff"}, "AB", Bytes({0xBE, 0xBD})},
      {{"--op", "rol", "--width", "8", "--operand", "1"},
       Bytes({0, 0, 0, 0, 0, 0, 0, 0x80}),
       Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
      {{"--op", "ror", "--width", "8", "--operand", "4"},
       Bytes({0, 0, 0, 0, 1, 0, 0, 0}),
       Bytes({0, 0, 0, 0x10, 0, 0, 0, 0})},
      {{"--op", "ror", "--width", "4", "--operand", "4"},
       Bytes({1, 0, 0, 0}),
       Bytes({0, 0, 0, 0x10})},
      {{"--op", "neg", "--width", "1"}, Bytes({0x80, 1, 0}), Bytes({0x80, 0xFF, 0})},
      {{"--op", "not", "--width", "2"}, Bytes({0, 0x0F, 7}), Bytes({0xFF, 0xF0, 7})},
      {{"--op", "inc", "--width", "8"},
       Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
       Bytes({0, 0, 0, 0, 1, 0, 0, 0})},
      {{"--op", "dec", "--width", "1"}, Bytes({0, 0x42}), Bytes({0xFF, 0x41})},
      {{"--op", "inc", "--width", "8"}, "1234567", "1234567"},
      {{"--op", "XOR", "--width=2", "--operand=0x0101"}, "ab", "`c"},
      // --hex: the operand's bytes as they lie in memory, lowest first.
      {{"--op", "add", "--width", "2", "--hex", "--operand", "0100"}, Bytes({0, 0}), Bytes({1, 0})},
      {{"--op", "rol", "--width", "1", "--hex", "--operand", "01"}, Bytes({0x81}), Bytes({0x03})},
  };
  for (const auto &c : cases) {
    // No OUT is given, so the result comes back on standard output.
    const ToolResult r = Run(Words({"transform"}, c.options, {Write("in", c.in)}));
    EXPECT_EQ(r.status, 0) << c.options[1] << " " << r.err;
    EXPECT_EQ(r.out, c.out) << c.options[1] << " width " << c.options[3];
  }
}

// Each operation and its inverse, at every width, give the file back, the
// bytes after the last whole element included (1021 is odd and prime).
TEST_F(TransformCommand, InverseGivesTheOriginalBack) {
  // 1021 bytes leave 1 byte over at widths 2 and 4, and 5 at width 8.
  const std::vector<uint8_t> random = RandomBytes(1021, 7);
  const std::string original(random.begin(), random.end());
  const std::string in = Write("in", original);
  struct {
    // Operands are hex and fit in one byte, so that they can be used at every width; 1f rotates by
    // 31. A null operand marks an operation that refuses one.
    const char *op, *inverse, *operand;
  } const pairs[] = {{"xor", "xor", "a5"},    {"add", "sub", "7f"},    {"sub", "add", "3"},
                     {"rol", "ror", "5"},     {"ror", "rol", "1f"},    {"inc", "dec", nullptr},
                     {"dec", "inc", nullptr}, {"neg", "neg", nullptr}, {"not", "not", nullptr}};
  for (const char *width : {"1", "2", "4", "8"}) {
    for (const auto &p : pairs) {
      std::vector<std::string> forward = {"transform", "--op", p.op, "--width", width};
      std::vector<std::string> back = {"transform", "--op", p.inverse, "--width", width};
      if (p.operand != nullptr) {
        for (auto *args : {&forward, &back}) args->insert(args->end(), {"--operand", p.operand});
      }
      forward.insert(forward.end(), {in, Path("changed")});
      back.insert(back.end(), {Path("changed"), Path("back")});
      ASSERT_EQ(Run(forward).status, 0) << p.op << " width " << width;
      // Without this check, an operation that did nothing in either direction would pass.
      EXPECT_NE(Read(Path("changed")), original) << p.op << " width " << width;
      ASSERT_EQ(Run(back).status, 0) << p.inverse << " width " << width;
      EXPECT_EQ(Read(Path("back")), original)
          << p.op << " then " << p.inverse << " width " << width;
    }
  }
}

TEST_F(TransformCommand, ReadsStandardInputAndWritesStandardOutput) {
  for (const std::vector<std::string> &files :
       {std::vector<std::string>{}, std::vector<std::string>{"-"},
        std::vector<std::string>{"-", "-"}}) {
    // Adding 1 to each byte turns HAL into IBM.
    const ToolResult r = Run(Words({"transform", "--op", "inc", "--width", "1"}, files), "HAL");
    EXPECT_EQ(r.out, "IBM");
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(TransformCommand, ReplacesOutOnlyWithTheWholeResult) {
  // The old content is longer than the result, so a tail left behind by overwriting would show.
  const std::string in = Write("in", "abcd"), out = Write("out", "an older and longer content");
  // Set explicitly, so that the check below does not depend on the umask; the replaced file must
  // keep this mode.
  chmod(out.c_str(), 0640);
  ASSERT_EQ(Run({"transform", "--op", "inc", "--width", "1", in, out}).status, 0);
  EXPECT_EQ(Read(out), "bcde");
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // IN as OUT: transformed in place.
  ASSERT_EQ(Run({"transform", "--op", "dec", "--width", "1", out, out}).status, 0);
  EXPECT_EQ(Read(out), "abcd");
  // Run removes its own capture files, so a leftover temporary file would appear here as a third
  // name.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in", "out"}));
}

TEST_F(TransformCommand, LeavesOutAloneOnAnError) {
  const std::string in = Write("in", "abcd"), out = Write("out", "keep");
  // Options and the text the refusal must contain. Operands are hex, so 20 is a rotate count of
  // 32, and a 1 followed by 16 zeros is 2^64, one too many for 8 bytes. With --hex the operand
  // needs exactly as many bytes as the width, but a rotate count is one byte at any width.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--op", "mul", "--width", "1"}, "unknown operation 'mul'"},
      {{"--width", "1"}, "needs --op"},
      {{"--op", "xor"}, "needs --width"},
      {{"--op", "xor", "--width", "3", "--operand", "1"}, "unknown width '3'"},
      {{"--op", "xor", "--width", "16", "--operand", "1"}, "unknown width '16'"},
      {{"--op", "xor", "--width", "1"}, "needs --operand"},
      {{"--op", "not", "--width", "1", "--operand", "1"}, "not takes no --operand"},
      {{"--op", "add", "--width", "1", "--operand", "0x100"}, "does not fit in 1 byte"},
      {{"--op", "add", "--width", "8", "--operand", "10000000000000000"}, "does not fit in 8"},
      {{"--op", "add", "--width", "2", "--operand", "0xg"}, "not a hex number: '0xg'"},
      {{"--op", "add", "--width", "2", "--operand", "0x"}, "not a hex number"},
      {{"--op", "rol", "--width", "8", "--operand", "20"}, "rotate count 20"},
      {{"--op", "add", "--width", "2", "--hex", "--operand", "01"}, "is not 2 bytes"},
      {{"--op", "ror", "--width", "4", "--hex", "--operand", "0100"}, "is not 1 byte"},
  };
  for (const auto &[options, mention] : cases) {
    // Every row names the same OUT, so the single check at the end covers all of these refusals.
    ExpectRefused(Words({"transform"}, options, {in, out}), mention);
  }
  ExpectRefused({"transform", "--op", "inc", "--width", "1", Path("missing"), out},
                "cannot open '" + Path("missing") + "'");
  // The folder that would hold OUT does not exist, so this fails before there is anything to write
  // to.
  ExpectRefused({"transform", "--op", "inc", "--width", "1", in, Path("no/such/folder")},
                "cannot create a temporary file");
  ExpectRefused({"transform", "--op", "inc", "--width", "1", in, Path("")}, "Is a directory");
  ExpectRefused({"transform", "--op", "inc", "--width", "1", in, out, out}, "[IN [OUT]]");
  EXPECT_EQ(Read(out), "keep");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in", "out"}));
}

// A file beyond Function07's 32-bit count is refused with the limit, not cut.
TEST_F(TransformCommand, RefusesAFileBeyondTheCountLimit) {
  // 2^32 + 1 bytes: a count cut to 32 bits would be 1, and a single byte would pass for the whole
  // file.
  const std::string big = Sparse("big", (uint64_t{1} << 32) + 1, 0, "x");
  const std::string out = Write("out", "keep");
  ExpectRefused({"transform", "--op", "inc", "--width", "1", big, out}, "more than 4294967295");
  EXPECT_EQ(Read(out), "keep");
}

// The file goes through in pieces: 96 MiB are transformed within 48 MiB of
// address space, and OUT holds the whole result.
TEST_F(TransformCommand, StreamsAFileLargerThanItsMemory) {
#if defined(QUORLIN_TOOL_EMULATOR)
  GTEST_SKIP() << "the emulator needs more address space than the limits leave";
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit leaves";
#endif
  const uint64_t size = uint64_t{96} << 20;
  const std::string big = Sparse("big", size, size - 3, "abc");
  launcher_ = {"/bin/sh", "-c", "ulimit -v 49152 && exec \"$@\"", "sh"};
  const ToolResult r = Run({"transform", "--op", "inc", "--width", "1", big, Path("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = Read(Path("out"));
  ASSERT_EQ(out.size(), size);
  EXPECT_EQ(out.find_first_not_of('\x01'), size - 3);
  EXPECT_EQ(out.substr(size - 3), "bcd");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"big", "out"}));
}

// OUT's temporary file exists once reading starts; an input that fails to
// be read (a folder) takes it away again and leaves OUT as it was.
TEST_F(TransformCommand, RemovesItsTemporaryFileWhenReadingFails) {
  const std::string out = Write("out", "keep");
  // Opening a folder works and reading it fails, which makes this "cannot read" rather than the
  // "cannot open" of a missing file.
  ExpectRefused({"transform", "--op", "inc", "--width", "1", Path(""), out},
                "cannot read '" + Path("") + "': Is a directory");
  EXPECT_EQ(Read(out), "keep");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"out"}));
}

// Output that cannot be written is one line with the command and the reason,
// however much of it there is, and nothing is left behind.
TEST_F(TransformCommand, ReportsAFullDiskOnce) {
  const std::string in = Write("in", std::string(5 << 20, 'a'));
  for (const char *size : {"small", "large"}) {
    const std::string file = std::string(size) == "small" ? Write("small", "abc") : in;
    launcher_ = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
    const ToolResult r = Run({"transform", "--op", "not", "--width", "1", file});
    EXPECT_EQ(r.status, 2) << size;
    EXPECT_EQ(r.err, "quorlin: transform: cannot write standard output: No space left on device\n")
        << size;
    launcher_ = {};
    ExpectRefused({"transform", "--op", "not", "--width", "1", file, "/dev/full"},
                  "transform: cannot write '/dev/full': No space left on device");
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in", "small"}));
}
// The temporary file beside OUT, once the tool has made it ("" until then).
std::string TemporaryIn(const std::vector<std::string> &names) {
  for (const std::string &name : names) {
    if (name.find(".quorlin-tmp.") != std::string::npos) return name;
  }
  return "";
}

// A transform that is stopped by a signal while it reads leaves OUT as it was
// and no temporary file: the tool reads a FIFO that never ends, is sent the
// signal once its temporary file is there, and dies of it as it would
// without a handler.
TEST_F(TransformCommand, RemovesItsTemporaryFileWhenStoppedBySignal) {
  const std::string fifo = Path("fifo"), out = Write("out", "keep");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  stdin_path_ = fifo;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT}) {
    const pid_t pid = Start({"transform", "--op", "not", "--width", "1", "-", out});
    ASSERT_GT(pid, 0);
    std::string temporary;
    for (int wait = 0; wait < 10000 && temporary.empty(); ++wait) {
      temporary = TemporaryIn(Listing());
      if (temporary.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(temporary.rfind(".out.quorlin-tmp.", 0), 0u) << temporary;
    kill(pid, signal_number);
    const ToolResult r = Finish(pid);
    EXPECT_EQ(r.signal, signal_number) << strsignal(signal_number);
    EXPECT_EQ(Read(out), "keep");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"fifo", "out"})) << strsignal(signal_number);
  }
}

// An input that is cut or grows while it is read fails in one line and
// leaves OUT as it was. The change is made while the tool waits to open its
// output, a FIFO, after it has looked at the input: deterministic, and the
// same path as a regular OUT, whose temporary file is then left unrenamed.
TEST_F(TransformCommand, RefusesAnInputThatChangesWhileItIsRead) {
  const std::string content(3 << 20, 'a');
  struct {
    const char *change;
    std::string mention;
  } const cases[] = {
      {"cut", "3145728 bytes at the start, 1048576 at the end"},
      {"grown", "3145728 bytes at the start, 3145741 at the end"},
      {"rewritten", "written to, at the same size"},
  };
  for (const auto &c : cases) {
    const std::string in = Write("in", content), fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = Start({"transform", "--op", "not", "--width", "1", in, fifo});
    ASSERT_GT(pid, 0);
    // The tool holds IN and waits in open() for a reader of the FIFO.
    for (int wait = 0; wait < 10000; ++wait) {
      const std::string link = "/proc/" + std::to_string(pid) + "/fd/3";
      char target[4096];
      const ssize_t n = readlink(link.c_str(), target, sizeof target);
      if (n > 0 && std::string(target, static_cast<size_t>(n)) == in) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string change = c.change;
    if (change == "cut") truncate(in.c_str(), 1 << 20);
    if (change == "grown") std::ofstream(in, std::ios::app) << "thirteen more";
    if (change == "rewritten") {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later time stamp
      std::fstream(in, std::ios::in | std::ios::out | std::ios::binary) << "b";
    }
    const std::string received = Read(fifo);  // opens the reading end, up to the tool's exit
    const ToolResult r = Finish(pid);
    EXPECT_EQ(r.status, 2) << change;
    EXPECT_NE(
        r.err.find("quorlin: transform: '" + in + "' changed while it was read: " + c.mention),
        std::string::npos)
        << change << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    std::filesystem::remove(fifo);
  }
}

}  // namespace
}  // namespace quorlin_test
