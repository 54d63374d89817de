// quorlin crc: the two-lane CRC of each file, the value one Function03 call
// over the whole file gives, read and joined a piece at a time.
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "quorlin.h"
#include "tests/support/guarded.h"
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
}

std::string Text(const std::vector<uint8_t> &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

uint32_t OneCall(uint32_t init, const std::string &content) {
  uint32_t running = init;
  Function03(&running, content.data(), static_cast<uint32_t>(content.size()));
  return running;
}

std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Files of every length around the piece sizes, sparse ones whose holes end
// at odd and even offsets, read from a file, from a pipe and from standard
// input left in the middle of a file, split over threads: each gives what
// one call over its bytes gives. Pieces of 2 and 6 bytes make every join of
// pieces and of threads' ranges happen within a few hundred bytes.
TEST_F(CrcCommand, JoinsPiecesIntoTheOneCallValue) {
  std::vector<std::string> files;
  uint32_t seed = 1;
  for (size_t size : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 25, 26, 100, 101, 997, 1000, 1001}) {
    files.push_back(Write("random" + std::to_string(size), Text(RandomBytes(size, seed++))));
  }
  files.push_back(Sparse("hole_then_pair", 12289, 4097, "xy"));
  files.push_back(Sparse("hole_then_one", 16384, 8191, "w"));
  files.push_back(Sparse("hole_to_the_end", 10000, 9999, "q"));
  files.push_back(Sparse("data_then_hole", 8193, 0, "abc"));
  files.push_back(Sparse("only_a_hole", 8192, 0, ""));
  for (const char *piece : {"2", "6", "4096", ""}) {
    for (const char *threads : {"1", "3"}) {
      for (uint32_t init : {0u, 0x89abcdefu}) {
        environment_ = {std::string("QUORLIN_CRC_PIECE_BYTES=") + piece,
                        std::string("QUORLIN_CRC_THREADS=") + threads};
        const std::string setting =
            std::string("piece ") + piece + ", threads " + threads + ", init " + Hex(init);
        std::string expected;
        for (const std::string &file : files) {
          expected += Hex(OneCall(init, Read(file))) + "  " + file + "\n";
        }
        launcher_ = {};
        const ToolResult r = Run(Words({"crc", "--init", Hex(init)}, files));
        EXPECT_EQ(r.out, expected) << setting;
        EXPECT_EQ(r.status, 0) << setting << r.err;
        if (std::string(threads) != "1") continue;  // a stream is read by one thread
        for (const std::string &file : files) {
          launcher_ = {"/bin/sh", "-c", "cat \"$0\" | exec \"$@\"", file};
          EXPECT_EQ(Run({"crc", "--init", Hex(init)}).out, Hex(OneCall(init, Read(file))) + "  -\n")
              << setting << ", " << file << " through a pipe";
        }
      }
    }
  }
  // The rest of a file another program has read the first 7 bytes of; the
  // position is left at the end, as reading through would leave it.
  const std::string content = Text(RandomBytes(1001, 99));
  launcher_ = {"/bin/sh", "-c", "dd bs=7 count=1 of=/dev/null 2>/dev/null; \"$@\"; cat", "sh"};
  for (const char *piece : {"2", "6", ""}) {
    environment_ = {std::string("QUORLIN_CRC_PIECE_BYTES=") + piece, "QUORLIN_CRC_THREADS=3"};
    EXPECT_EQ(Run({"crc"}, content).out, Hex(OneCall(0, content.substr(7))) + "  -\n")
        << "piece " << piece;
  }
}

// The two lanes modelled on their own, bit by bit, for a file of zeros but
// for a few bytes: a run of zeros advances a lane by the matrix of one zero
// step raised to the run's length, as zlib's crc32_combine does it.
class LaneModel {
 public:
  LaneModel() {
    for (int bit = 0; bit < 32; ++bit) zero_step_[bit] = Step(uint32_t{1} << bit, 0);
  }

  // The two-lane value of a file of `size` bytes that holds `bytes` (offset,
  // value) and zeros elsewhere, from `init`.
  uint32_t Value(uint64_t size, uint32_t init, const std::map<uint64_t, uint8_t> &bytes) const {
    uint32_t lanes[2] = {init, init};
    uint64_t next[2] = {0, 0};  // the next byte of each lane, counted in the lane
    for (const auto &[offset, value] : bytes) {
      uint32_t &lane = lanes[offset % 2];
      lane = Step(Zeros(lane, offset / 2 - next[offset % 2]), value);
      next[offset % 2] = offset / 2 + 1;
    }
    const uint64_t lane_bytes[2] = {(size + 1) / 2, size / 2};
    for (int l = 0; l < 2; ++l) lanes[l] = Zeros(lanes[l], lane_bytes[l] - next[l]);
    return lanes[0] ^ lanes[1];
  }

 private:
  using Matrix = std::array<uint32_t, 32>;  // column j: the image of bit j

  static uint32_t Step(uint32_t lane, uint8_t byte) {
    lane ^= uint32_t{byte} << 24;
    for (int bit = 0; bit < 8; ++bit) lane = (lane << 1) ^ ((lane >> 31) != 0 ? 0x04C11DB7 : 0);
    return lane;
  }

  static uint32_t Apply(const Matrix &m, uint32_t v) {
    uint32_t image = 0;
    for (int bit = 0; bit < 32; ++bit) {
      if ((v >> bit) & 1) image ^= m[bit];
    }
    return image;
  }

  uint32_t Zeros(uint32_t lane, uint64_t count) const {
    Matrix power = zero_step_;
    for (; count != 0; count >>= 1) {
      if (count & 1) lane = Apply(power, lane);
      Matrix squared;
      for (int bit = 0; bit < 32; ++bit) squared[bit] = Apply(power, power[bit]);
      power = squared;
    }
    return lane;
  }

  Matrix zero_step_;
};

// Files of 4 GiB and more, beyond one call's count, get the value of the two
// lanes over all their bytes: sparse files, a few bytes in them at the ends
// and around the 4 GiB mark, the rest holes that take no disk.
TEST_F(CrcCommand, GivesFilesBeyondOneCallTheTwoLanesValue) {
  const uint64_t four_gib = uint64_t{1} << 32;
  const LaneModel model;
  for (uint64_t size : {four_gib, four_gib + 1, 5 * (four_gib / 4), 5 * (four_gib / 4) + 1}) {
    const std::map<uint64_t, uint8_t> bytes = {
        {0, 'a'},        {1, 'b'},        {four_gib - 2, 'c'}, {four_gib - 1, 'd'},
        {size - 3, 'x'}, {size - 2, 'y'}, {size - 1, 'z'},     {four_gib / 2 + 1, 'm'},
        {size / 2, 0x80}};
    const std::string path = Path("big");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto &[offset, value] : bytes) {
      ASSERT_EQ(pwrite(fd, &value, 1, static_cast<off_t>(offset)), 1);
    }
    close(fd);
    for (uint32_t init : {0u, 0x89abcdefu}) {
      const ToolResult r = Run({"crc", "--init", Hex(init), path});
      EXPECT_EQ(r.out, Hex(model.Value(size, init, bytes)) + "  " + path + "\n")
          << size << " bytes from " << Hex(init);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    std::filesystem::remove(path);
  }
  // The model agrees with one call where one call can take the file.
  const std::string small = Text(RandomBytes(37, 5));
  std::map<uint64_t, uint8_t> bytes;
  for (size_t i = 0; i < small.size(); ++i) bytes[i] = static_cast<uint8_t>(small[i]);
  EXPECT_EQ(model.Value(small.size(), 0x1234567, bytes), OneCall(0x1234567, small));
}

// A file is read a piece at a time: 48 MiB of data (no holes) take a few MiB
// of memory, not the file's size. The most the tool held is told by a
// launcher that starts it afresh (the tool's own count would include the
// memory of the test program that started it).
TEST_F(CrcCommand, HoldsAPieceAtATime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime holds memory of its own";
#endif
  const std::string piece = Text(RandomBytes(1 << 20, 3));
  std::string content;
  for (int i = 0; i < 48; ++i) content += piece;
  const std::string big = Write("big", content);
  launcher_ = {"/usr/bin/python3", "-c",
               "import resource, subprocess, sys\n"
               "status = subprocess.run(sys.argv[1:]).returncode\n"
               "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=sys.stderr)\n"
               "sys.exit(status)\n"};
  const ToolResult r = Run({"crc", big});
  EXPECT_EQ(r.out, Hex(OneCall(0, content)) + "  " + big + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const long resident_kib = std::stol(r.err);
  EXPECT_LT(resident_kib, 32 * 1024) << "a 48 MiB file";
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
