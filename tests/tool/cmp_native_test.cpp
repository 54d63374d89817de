// quorlin cmp: exit 0 for equal files, 1 for different ones, as cmp -s.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/guarded.h"
#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using CmpCommand = ToolTest;

TEST_F(CmpCommand, AnswersEqualOrDifferent) {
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
TEST_F(CmpCommand, ComparesLargeFilesToTheirLastByte) {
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

TEST_F(CmpCommand, ReadsStandardInputForDash) {
  const std::string a = Write("a", "same bytes");
  EXPECT_EQ(Run({"cmp", "-", a}, "same bytes").status, 0);
  EXPECT_EQ(Run({"cmp", a, "-"}, "same bytes").status, 0);
  EXPECT_EQ(Run({"cmp", a, "-"}, "same byte").status, 1);
  EXPECT_EQ(Run({"cmp", a, "-"}, "Same bytes").status, 1);
}

// Masks as bytes: bit i%8 of byte i/8 selects byte i of the files.
TEST_F(CmpCommand, ComparesOnlyTheBytesAMaskSelects) {
  const std::string a = Write("a", "0123456789abcdefghijklmnopqrstuvwxyz!");  // 37 bytes
  struct {
    const char *b;
    std::string mask;
    int status;
  } const cases[] = {
      {"0123456789abcdefghijklmnopqrstuvwxyz!", std::string(5, '\xFF'), 0},
      {"X123456789abcdefghijklmnopqrstuvwxyz!", std::string(5, '\xFF'), 1},
      {"X123456789abcdefghijklmnopqrstuvwxyz!", "\xFE\xFF\xFF\xFF\xFF", 0},
      {"0123456789abcdefghijklmnopqrstuvwxyzX", "\xFF\xFF\xFF\xFF\x1F", 1},
      {"0123456789abcdefghijklmnopqrstuvwxyzX", "\xFF\xFF\xFF\xFF\x0F", 0},
      // Byte 32 is bit 0 of the fifth mask byte, the second 32-bit word.
      {"0123456789abcdefghijklmnopqrstuvXxyz!", std::string("\0\0\0\0\x01", 5), 1},
      {"0123456789abcdefghijklmnopqrstuvXxyz!", std::string("\0\0\0\x80\x1E", 5), 0},
      // Bits past the files' length and mask bytes past what they need change nothing.
      {"0123456789abcdefghijklmnopqrstuvwxyzX", "\xFF\xFF\xFF\xFF\xEF\xFF\xFF", 0},
      {"0123456789abcdefghijklmnopqrstuvwxyz", std::string(5, '\xFF'), 1},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run({"cmp", "--mask", Write("mask", c.mask), a, Write("b", c.b)});
    EXPECT_EQ(r.status, c.status) << c.b;
    EXPECT_EQ(r.out + r.err, "");
  }
  EXPECT_EQ(Run({"cmp", "--mask=" + Path("mask"), a, "-"}, "0123456789abcdefghijklmnopqrstuvwxyz!")
                .status,
            0);
  EXPECT_EQ(Run({"cmp", a, "--mask", "-", a}, std::string(5, '\x01')).status, 0);
}

// The masked compare goes piece by piece (4 MiB of the files, the mask
// bytes that cover them): a difference in any piece counts where the mask
// selects it, a piece it selects nothing of is passed over, and a mask
// that ends inside a later piece, read from a pipe, is still refused.
TEST_F(CmpCommand, MasksFilesOfSeveralPieces) {
  const size_t size = (size_t{9} << 20) + 5;  // three pieces, the last one short
  const std::string zeros(size, '\0');
  const std::string a = Write("a", zeros);
  struct {
    size_t differs;  // the byte of b that is not 0
    size_t selects;  // the one byte the mask selects, or all of them when size
    int status;
  } const cases[] = {
      {size - 1, size, 1},         {size - 1, 0, 0}, {5 << 20, 5 << 20, 1}, {5 << 20, 6 << 20, 0},
      {(5 << 20) + 1, 5 << 20, 0}, {0, size - 1, 0},
  };
  for (const auto &c : cases) {
    std::string b = zeros;
    b[c.differs] = 'x';
    std::string mask((size + 7) / 8, c.selects == size ? '\xFF' : '\0');
    if (c.selects < size) mask[c.selects / 8] = static_cast<char>(1 << (c.selects % 8));
    const ToolResult r = Run({"cmp", "--mask", Write("mask", mask), a, Write("b", b)});
    EXPECT_EQ(r.status, c.status) << c.differs << " " << c.selects << " " << r.err;
    launcher_ = {"/bin/sh", "-c", "cat | exec \"$@\"", "sh"};  // the mask through a pipe
    const ToolResult piped = Run({"cmp", "--mask", "-", a, Path("b")}, mask);
    EXPECT_EQ(piped.status, c.status) << c.differs << " " << c.selects << " " << piped.err;
    launcher_ = {};
  }
  const std::string short_mask(6 << 17, '\xFF');  // covers 6 MiB
  ExpectRefused({"cmp", "--mask", "-", a, a}, "has 786432 bytes; files of 9437189 bytes need",
                short_mask);
  launcher_ = {"/bin/sh", "-c", "cat | exec \"$@\"", "sh"};
  ExpectRefused({"cmp", "--mask", "-", a, a}, "has 786432 bytes; files of 8388608 bytes need",
                short_mask);
}

TEST_F(CmpCommand, RefusesAMaskThatDoesNotFit) {
  const std::string a = Write("a", "0123456789"), b = Write("b", "0123456789");
  ExpectRefused({"cmp", "--mask", Write("short", "\xFF"), a, b}, "need 2");
  ExpectRefused({"cmp", "--mask", Write("none", std::string("\0\xFC", 2)), a, b},
                "selects none of the 10 bytes");
  ExpectRefused({"cmp", "--mask", Path("missing"), a, b}, "'" + Path("missing") + "'");
  ExpectRefused({"cmp", "--mask", "-", "-", b}, "standard input");
  ExpectRefused({"cmp", a, b, "--mask"}, "--mask needs a value");
}

TEST_F(CmpCommand, RefusesBadInput) {
  const std::string a = Write("a", "x");
  ExpectRefused({"cmp", a, Path("missing")}, "'" + Path("missing") + "'");
  ExpectRefused({"cmp", Path("missing"), a}, "No such file");
  ExpectRefused({"cmp", a, Path("")}, "Is a directory");
  ExpectRefused({"cmp", a}, "expected A B");
  ExpectRefused({"cmp", a, a, a}, "expected A B");
  ExpectRefused({"cmp", "-", "-"}, "standard input");
  ExpectRefused({"cmp", "--quiet", a, a}, "unknown option '--quiet'");
}

// An answer read from a file that changed meanwhile is an error, whatever
// the bytes read said. A, cut or grown, is changed while the tool waits to
// open B, a FIFO, after it has looked at A; B then gets A's old content.
TEST_F(CmpCommand, RefusesAFileThatChangesWhileItIsCompared) {
  const std::string content = "abcdefghij";
  for (const char *change : {"cut", "grown"}) {
    for (const bool masked : {false, true}) {
      const std::string a = Write("a", content), fifo = Path("fifo");
      const std::string mask = Write("mask", "\xff\xff");
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      const std::vector<std::string> args =
          masked ? std::vector<std::string>{"cmp", "--mask", mask, a, fifo}
                 : std::vector<std::string>{"cmp", a, fifo};
      const pid_t pid = Start(args);
      ASSERT_GT(pid, 0);
      // The tool has A open (descriptor 3) and waits for a writer of the FIFO.
      for (int wait = 0; wait < 10000; ++wait) {
        char target[4096];
        const std::string link = "/proc/" + std::to_string(pid) + "/fd/3";
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == a) break;
        usleep(1000);
      }
      if (std::string(change) == "cut") {
        ASSERT_EQ(truncate(a.c_str(), 4), 0);
      } else {
        std::ofstream(a, std::ios::app) << "k";
      }
      std::ofstream(fifo, std::ios::binary) << content;
      const ToolResult r = Finish(pid);
      EXPECT_EQ(r.status, 2) << change << (masked ? " masked" : "");
      EXPECT_NE(r.err.find("'" + a + "' changed while it was read: 10 bytes at the start"),
                std::string::npos)
          << r.err;
      std::filesystem::remove(fifo);
    }
  }
}

}  // namespace
}  // namespace quorlin_test
