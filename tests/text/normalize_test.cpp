// The normaliser, every candidate, with a memory library of the test's own:
// it counts the calls, hands out guarded blocks and can be told to fail.
#include "text/normalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "tandrel.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"
#include "tests/support/text.h"
#include "tests/support/x87.h"

namespace quorlin_test {
namespace {

// What the test's memory library is told to do on the next call.
// Where the work block lies: among guard bytes, or against an inaccessible
// page so that any read past either end faults.
enum class Block { kGuarded, kEndingAtFence, kStartingAfterFence };

struct MemoryBehaviour {
  Block block = Block::kGuarded;
  uint32_t fail_with = 0;            // non-zero: AllocateMemory fails with it
  uint32_t free_result = 0;          // what FreeMemory returns
  std::function<void()> on_release;  // runs inside FreeMemory
};

// What it saw.
struct MemoryLibrary {
  MemoryBehaviour behaviour;
  int allocations = 0, releases = 0;
  uint32_t reserved_arguments = 0;  // or-ed: the normaliser passes 0
  uint32_t size = 0;
  void *given = nullptr, *released = nullptr;
  bool block_guards_intact = true;
  std::unique_ptr<GuardedBuffer> block;
  std::unique_ptr<FencedPages> fenced;
};

MemoryLibrary memory;

}  // namespace
}  // namespace quorlin_test

using quorlin_test::memory;

extern "C" uint32_t TANDREL_CALL AllocateMemory(uint32_t reserved, void **block, uint32_t size) {
  ++memory.allocations;
  memory.reserved_arguments |= reserved;
  memory.size = size;
  if (memory.behaviour.fail_with != 0) return memory.behaviour.fail_with;
  using quorlin_test::Block;
  if (memory.behaviour.block == Block::kGuarded) {
    memory.block = std::make_unique<quorlin_test::GuardedBuffer>(size, 0, 0x77);
    memory.given = *block = memory.block->data();
  } else {
    memory.fenced = std::make_unique<quorlin_test::FencedPages>(size);
    memory.given = *block = memory.behaviour.block == Block::kEndingAtFence
                                ? memory.fenced->EndingAtFence(size)
                                : memory.fenced->StartingAfterFence(size);
  }
  return 0;
}

extern "C" uint32_t TANDREL_CALL FreeMemory(uint32_t reserved, void *block) {
  ++memory.releases;
  memory.reserved_arguments |= reserved;
  memory.released = block;
  memory.block_guards_intact =
      memory.fenced != nullptr || (memory.block != nullptr && memory.block->GuardsIntact());
  if (memory.behaviour.on_release) memory.behaviour.on_release();
  memory.block.reset();
  memory.fenced.reset();
  return memory.behaviour.free_result;
}

namespace quorlin_test {
namespace {

constexpr uint32_t kLines = 500, kLineText = 255;
constexpr uint8_t kOutputFill = 0xEE, kTableFill = 0xCD, kLineFill = 0xCC;

uint32_t Load32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The host's side of a call: the output, the line-start table, the two
// counters and 500 line buffers, each guarded and filled with a pattern that
// shows what the call wrote.
class Host {
 public:
  explicit Host(uint32_t capacity, size_t align = 0)
      : output_(capacity, align, kOutputFill),
        starts_(4 * kLines, 0, kTableFill),
        count_(4, 0, kTableFill),
        total_(4, 0, kTableFill) {
    buffers_.reserve(kLines);
    for (uint32_t j = 0; j < kLines; ++j) {
      // The length field lies before the text, at an odd offset for some.
      buffers_.emplace_back(4 + kLineText, j % 3, kLineFill);
      lines_.push_back(buffers_.back().data() + 4);
    }
  }

  uint32_t Call(NormalizeRoutine routine, const std::string &input,
                MemoryBehaviour behaviour = {}) {
    return Call(routine, reinterpret_cast<const uint8_t *>(input.data()),
                static_cast<uint32_t>(input.size()), std::move(behaviour));
  }

  uint32_t Call(NormalizeRoutine routine, const uint8_t *input, uint32_t length,
                MemoryBehaviour behaviour = {}) {
    memory = MemoryLibrary{};
    memory.behaviour = std::move(behaviour);
    const uint32_t result = routine(
        output_.data(), input, Starts(), lines_.data(), reinterpret_cast<uint32_t *>(count_.data()),
        reinterpret_cast<uint32_t *>(total_.data()), length, Capacity());
    x87_tag_ = ReadX87State().tag;
    return result;
  }

  uint16_t X87Tag() const { return x87_tag_; }

  uint32_t Capacity() const { return static_cast<uint32_t>(output_.size()); }
  const uint8_t *Output() const { return output_.data(); }
  uint8_t *WritableOutput() { return output_.data(); }
  uint32_t *Starts() { return reinterpret_cast<uint32_t *>(starts_.data()); }
  uint32_t Start(uint32_t j) const { return Load32(starts_.data() + 4 * j); }
  uint32_t Count() const { return Load32(count_.data()); }
  uint32_t Total() const { return Load32(total_.data()); }
  uint32_t Length(uint32_t j) const { return Load32(lines_[j] - 4); }
  const uint8_t *Text(uint32_t j) const { return lines_[j]; }
  std::string Line(uint32_t j) const {
    // A length field never written reads as the fill: show the text, not a crash.
    return std::string(reinterpret_cast<const char *>(lines_[j]), std::min(Length(j), kLineText));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (uint32_t j = 0; j < Count(); ++j) lines.push_back(Line(j));
    return lines;
  }

  // Everything the call could have written, for comparing two calls.
  std::vector<uint8_t> State() const {
    std::vector<uint8_t> state(output_.data(), output_.data() + output_.size());
    for (const GuardedBuffer *b : {&starts_, &count_, &total_}) {
      state.insert(state.end(), b->data(), b->data() + b->size());
    }
    for (const GuardedBuffer &b : buffers_)
      state.insert(state.end(), b.data(), b.data() + b.size());
    return state;
  }

  bool GuardsIntact() const {
    bool intact = output_.GuardsIntact() && starts_.GuardsIntact() && count_.GuardsIntact() &&
                  total_.GuardsIntact();
    for (const GuardedBuffer &b : buffers_) intact = intact && b.GuardsIntact();
    return intact;
  }

  // Nothing written at all: every buffer still holds its fill.
  bool Untouched(bool output_too) const {
    auto filled = [](const GuardedBuffer &b, uint8_t fill) {
      for (size_t i = 0; i < b.size(); ++i) {
        if (b.data()[i] != fill) return false;
      }
      return true;
    };
    bool untouched = (!output_too || filled(output_, kOutputFill)) && filled(starts_, kTableFill) &&
                     filled(count_, kTableFill) && filled(total_, kTableFill);
    for (const GuardedBuffer &b : buffers_) untouched = untouched && filled(b, kLineFill);
    return untouched;
  }

 private:
  GuardedBuffer output_, starts_, count_, total_;
  std::vector<GuardedBuffer> buffers_;
  std::vector<uint8_t *> lines_;
  uint16_t x87_tag_ = 0;
};

bool IsKept(uint8_t c) {
  const std::string kept = "!#$%&*,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_{|}~";
  return kept.find(static_cast<char>(c)) != std::string::npos;
}

// What holds after every call that got its memory: the lines and the joined
// output agree, and nothing was written but what the call hands back.
void ExpectConsistent(const Host &host) {
  ASSERT_TRUE(host.GuardsIntact());
  EXPECT_EQ(host.X87Tag(), 0xFFFF) << "MMX state not emptied";
  const uint32_t count = host.Count(), total = host.Total();
  ASSERT_GE(count, 1u);
  ASSERT_LE(count, 499u);
  ASSERT_LE(total, host.Capacity());
  std::string joined;
  for (uint32_t j = 0; j < count; ++j) {
    ASSERT_LE(host.Length(j), kLineText) << "line " << j;
    if (count > 1) {
      EXPECT_GE(host.Length(j), 1u) << "empty line " << j << " delivered";
    }
    EXPECT_EQ(host.Start(j), joined.size() + 1) << "start of line " << j;
    joined += host.Line(j);
  }
  EXPECT_EQ(joined.size(), total) << "line lengths do not sum to the total";
  EXPECT_EQ(joined, std::string(reinterpret_cast<const char *>(host.Output()), total));
  for (char c : joined) EXPECT_TRUE(IsKept(static_cast<uint8_t>(c))) << int{c};
  for (uint32_t i = total; i < host.Capacity(); ++i) {
    ASSERT_EQ(host.Output()[i], 0) << "output byte " << i;
  }
  EXPECT_EQ(host.Start(count), total);
  for (uint32_t j = count + 1; j < kLines; ++j) ASSERT_EQ(host.Start(j), 0u) << "start " << j;
  for (uint32_t j = 0; j < kLines; ++j) {
    const uint32_t length = j < count ? host.Length(j) : 0;
    if (j >= count) {
      ASSERT_EQ(host.Length(j), 0u) << "unused line " << j;
    }
    // The first four bytes cleared, the rest past the line untouched.
    for (uint32_t i = length; i < kLineText; ++i) {
      ASSERT_EQ(host.Text(j)[i], i < 4 ? 0 : kLineFill) << "line " << j << " byte " << i;
    }
  }
  EXPECT_EQ(memory.allocations, 1);
  EXPECT_EQ(memory.releases, 1);
  EXPECT_EQ(memory.size, host.Capacity());
  EXPECT_EQ(memory.released, memory.given);
  EXPECT_EQ(memory.reserved_arguments, 0u);
  EXPECT_TRUE(memory.block_guards_intact) << "work buffer overrun";
}

std::string Repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::vector<std::string> Lines(std::vector<std::string> first, const std::string &line, int n) {
  first.insert(first.end(), n, line);
  return first;
}

// The normaliser written as plainly as it can be, for comparing with: whole
// decoding passes until one decodes nothing, then the text a byte at a time.
int ModelHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ModelHexRun(const std::string &s, size_t from, size_t n) {
  for (size_t i = from; i < from + n; ++i) {
    if (ModelHex(s[i]) < 0) return false;
  }
  return true;
}

char ModelByte(const std::string &s, size_t at) {
  return static_cast<char>(16 * ModelHex(s[at]) + ModelHex(s[at + 1]));
}

std::string ModelDecodePass(const std::string &s, bool *decoded) {
  std::string out;
  *decoded = false;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == 'u') {
      if (i + 6 <= s.size() && ModelHexRun(s, i + 2, 4)) {
        out += ModelByte(s, i + 2);
        out += ModelByte(s, i + 4);
        i += 6;
        *decoded = true;
        continue;
      }
    } else if (s[i] == '%' && i + 3 <= s.size() && ModelHexRun(s, i + 1, 2)) {
      out += ModelByte(s, i + 1);
      i += 3;
      *decoded = true;
      continue;
    }
    out += s[i++];
  }
  return out;
}

struct Model {
  std::vector<std::string> lines;
  std::vector<uint32_t> starts;  // entries 0 to the line count
  uint32_t total = 0;
};

Model RunModel(const std::string &input, uint32_t capacity) {
  std::string text = input.substr(0, capacity);
  for (bool decoded = true; decoded;) text = ModelDecodePass(text, &decoded);
  Model m;
  m.starts.push_back(1);
  std::string line;
  auto next_line = [&] {
    if (m.lines.size() == 498) return false;
    m.lines.push_back(line);
    line.clear();
    m.starts.push_back(m.total + 1);
    return true;
  };
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c == '\n') {
      if (line.empty()) continue;
      if (!next_line()) break;
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
    if (!IsKept(c)) continue;  // what is left of the 0x21 to 0x7E it keeps
    if (line.size() == 255 && !next_line()) break;
    line += static_cast<char>(c);
    ++m.total;
  }
  if (line.empty() && !m.lines.empty()) {
    m.starts.pop_back();  // a line feed began a line that got no character
  } else {
    m.lines.push_back(line);
  }
  m.starts.push_back(m.total);
  return m;
}

void ExpectModel(const Host &host, const std::string &input) {
  const Model m = RunModel(input, host.Capacity());
  ExpectConsistent(host);
  ASSERT_EQ(host.Lines(), m.lines);
  ASSERT_EQ(host.Total(), m.total);
  for (uint32_t j = 0; j < m.starts.size(); ++j) ASSERT_EQ(host.Start(j), m.starts[j]) << j;
}

// Text made of what the walk and the decoding treat differently, dense in
// "%", digits and line feeds, so escapes and line ends fall anywhere.
std::string EdgeText(size_t n, uint32_t seed) {
  static const char *const kPieces[] = {
      "%",  "%2",     "%25", "%41",  "%u", "%u00", "%0a",  "%0A", "\n",   "\n\n", "a",    "b",
      "z",  "Q",      "7",   "e",    "F",  "u",    " ",    "\t",  "(",    "`",    "\x7f", "\xe9",
      "%%", "%u0025", "%g",  "%U00", "0",  "5",    "xyzw", "!~",  "%250", "%252"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < n) {
    if (random() % 16 == 0) {
      text.append(1 + random() % 300, static_cast<char>('a' + random() % 26));
    } else {
      text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  text.resize(n);
  return text;
}

class Normalize : public testing::TestWithParam<const Candidate *> {
 protected:
  NormalizeRoutine Routine() { return As<NormalizeRoutine>(GetParam()); }
};

TEST_P(Normalize, GivesTheWorkedExamples) {
  const std::string a255(255, 'a'), A255(255, 'A');
  // Lines of 1 to 255 characters, as the lines are copied out in steps.
  std::string every_length;
  std::vector<std::string> every_line;
  for (size_t n = 1; n <= 255; ++n) {
    every_length += std::string(n, 'r') + "\n";
    every_line.emplace_back(n, 'R');
  }
  struct {
    const char *what;
    std::string input;
    uint32_t capacity;
    std::vector<std::string> lines;
    std::vector<uint32_t> starts;  // entries 0 to count; empty: only checked for consistency
  } const cases[] = {
      {"the 23-byte example",
       "ab c\n(d)e+f\n\n%41%2541\nx",
       1000,
       {"ABC", "DEF", "AA", "X"},
       {1, 4, 7, 9, 9}},
      {"empty", "", 1000, {""}, {1, 0}},
      {"blank", "\n \t\r\n\r\n  \t", 1000, {""}, {1, 0}},
      {"decoded line feeds", "%0a%0Ax%0ay", 1000, {"X", "Y"}, {1, 2, 2}},
      {"full line, then more", a255 + "bc\nd", 1000, {A255, "BC", "D"}, {1, 256, 258, 258}},
      {"full line, one more", a255 + "b", 1000, {A255, "B"}, {1, 256, 256}},
      {"full line, line feed", a255 + "\nb", 1000, {A255, "B"}, {1, 256, 256}},
      {"600 lines", Repeat("x\n", 600), 1000, Lines({}, "X", 499), {}},
      {"498 lines, then 300 y",
       Repeat("x\n", 498) + std::string(300, 'y') + "\nzz",
       4000,
       Lines(Lines({}, "X", 498), std::string(255, 'Y'), 1),
       {}},
      {"499 full lines",
       std::string(499 * 255 + 7, 'q'),
       130000,
       Lines({}, std::string(255, 'Q'), 499),
       {}},
      {"capacity 3", "abcdef", 3, {"ABC"}, {1, 3}},
      {"capacity 3, line feed", "ab\ncd", 3, {"AB"}, {1, 2}},
      {"decoded bytes dropped", "%u0041%u00e9b", 1000, {"AB"}, {1, 2}},
      {"trailing line feeds", "ab\n\n\n", 1000, {"AB"}, {1, 2}},
      {"escaped escapes", "%25%32%35%34%31", 1000, {"A"}, {1, 1}},
      {"malformed escapes kept", "%g1 %U0041 50%", 1000, {"%G1%U004150%"}, {1, 12}},
      {"lines of every length", every_length, 40000, every_line, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Host host(c.capacity);
    EXPECT_EQ(host.Call(Routine(), c.input), 0u);
    ExpectConsistent(host);
    EXPECT_EQ(host.Lines(), c.lines);
    for (uint32_t j = 0; j < c.starts.size(); ++j) EXPECT_EQ(host.Start(j), c.starts[j]) << j;
  }
}

// Every byte value once, in order (the line feed left out): what the table of
// treatments keeps, with a to z upper-cased.
TEST_P(Normalize, KeepsTheCharactersItShould) {
  std::string every;
  for (int c = 0; c < 256; ++c) {
    if (c != '\n') every += static_cast<char>(c);
  }
  Host host(1000);
  EXPECT_EQ(host.Call(Routine(), every), 0u);
  ExpectConsistent(host);
  EXPECT_EQ(host.Lines(),
            std::vector<std::string>{"!#$%&*,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~"});
}

// Each candidate against the scalar routine, at capacities either side of the
// MMX and SSE2 block sizes and at every output alignment within 16 bytes.
TEST_P(Normalize, MatchesScalarAcrossBlocksAndAlignments) {
  const uint32_t capacities[] = {1,   2,   3,   4,   5,   7,   8,   31,  63,  64,   65,   100,
                                 127, 128, 129, 191, 192, 193, 255, 256, 257, 1000, 4096, 9000};
  for (uint32_t capacity : capacities) {
    const std::string input = MixedText(capacity + capacity / 3, capacity);
    for (size_t align = 0; align < 16; ++align) {
      SCOPED_TRACE(testing::Message() << "capacity " << capacity << " align " << align);
      Host expected(capacity, align), got(capacity, align);
      ASSERT_EQ(expected.Call(NormalizeScalar, input), 0u);
      ASSERT_EQ(got.Call(Routine(), input), 0u);
      ExpectConsistent(got);
      ASSERT_EQ(got.State(), expected.State());
    }
  }
}

TEST_P(Normalize, CapacityZeroTouchesNothing) {
  memory = MemoryLibrary{};
  Routine()(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 5, 0);
  EXPECT_EQ(memory.allocations, 0);
  Host host(0);
  host.Call(Routine(), "abc");
  EXPECT_TRUE(host.Untouched(true));
  EXPECT_TRUE(host.GuardsIntact());
  EXPECT_EQ(memory.allocations + memory.releases, 0);
}

// The release comes last: what the buffers hold when FreeMemory runs is what
// the caller finds, and FreeMemory's result is the call's.
TEST_P(Normalize, ReleasesItsOneBlockLastAndReturnsWhatThatGave) {
  Host host(600, 1);
  std::vector<uint8_t> at_release;
  MemoryBehaviour behaviour;
  behaviour.free_result = 0x5EED0001;
  behaviour.on_release = [&] { at_release = host.State(); };
  EXPECT_EQ(host.Call(Routine(), MixedText(800, 5), behaviour), 0x5EED0001u);
  ExpectConsistent(host);
  EXPECT_EQ(at_release, host.State());
}

// A failed allocation: its value back unchanged, the output cleared, and
// nothing else written.
TEST_P(Normalize, HandsBackAFailedAllocation) {
  for (uint32_t failure : {1u, 0x80000000u, 0xFFFFFFFFu}) {
    Host host(300, 3);
    MemoryBehaviour behaviour;
    behaviour.fail_with = failure;
    EXPECT_EQ(host.Call(Routine(), "ab\ncd%41", behaviour), failure);
    EXPECT_EQ(memory.allocations, 1);
    EXPECT_EQ(memory.releases, 0);
    for (uint32_t i = 0; i < host.Capacity(); ++i) ASSERT_EQ(host.Output()[i], 0) << i;
    EXPECT_TRUE(host.Untouched(false));
    EXPECT_TRUE(host.GuardsIntact());
  }
}

// A host's memory library that fails once in a run of calls: the call it
// fails hands the value back with only its output cleared, and every call
// before and after it gives what it gives in a run without the failure, with
// each block it took given back.
TEST_P(Normalize, RecoversFromAFailureAtAnyCallOfASequence) {
  const std::string inputs[] = {"ab\ncd%41",       MixedText(700, 11),    "",
                                "%2541%0a%u0041x", std::string(600, 'y'), MixedText(3000, 12)};
  constexpr size_t kCalls = sizeof inputs / sizeof inputs[0];
  std::vector<std::vector<uint8_t>> clean;
  for (const std::string &input : inputs) {
    Host host(1000, 1);
    ASSERT_EQ(host.Call(Routine(), input), 0u);
    clean.push_back(host.State());
  }
  for (size_t failing = 0; failing < kCalls; ++failing) {
    for (size_t call = 0; call < kCalls; ++call) {
      Host host(1000, 1);
      MemoryBehaviour behaviour;
      behaviour.fail_with = call == failing ? 0xFA11u : 0;
      const uint32_t result = host.Call(Routine(), inputs[call], behaviour);
      EXPECT_EQ(memory.allocations, 1);
      if (call == failing) {
        EXPECT_EQ(result, 0xFA11u);
        EXPECT_EQ(memory.releases, 0);
        for (uint32_t i = 0; i < host.Capacity(); ++i) ASSERT_EQ(host.Output()[i], 0) << i;
        EXPECT_TRUE(host.Untouched(false)) << "failing call " << call;
      } else {
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(memory.releases, 1) << "call " << call << ", failing " << failing;
        EXPECT_EQ(memory.released, memory.given);
        EXPECT_EQ(host.State(), clean[call]) << "call " << call << ", failing " << failing;
      }
      EXPECT_TRUE(host.GuardsIntact());
    }
  }
}

// Against the model: a letter run, a line feed, a dropped byte and escapes
// placed at every offset across the 16-, 32- and 64-byte blocks of the walk
// and of the search for "%", escapes straddling a block's end included, and
// a "%" that fails in the block before the escape that completes it.
TEST_P(Normalize, MatchesTheModelAtEveryOffsetAcrossBlocks) {
  const std::string pieces[] = {"\n",
                                "%41",
                                "%u0041",
                                "%2541",
                                "%u0025"
                                "41",
                                "%",
                                "%4",
                                "%u004",
                                "(",
                                "\n\nb\n",
                                "%0a%0A",
                                "%%41",
                                "%25%34%31",
                                "%4%31",
                                "%u004%3141",
                                "%2525u0041",
                                "%u%2530%2530%2534%2531",
                                "%u%2530%2530%252534%252531"};
  for (const std::string &piece : pieces) {
    for (size_t before = 0; before <= 66; ++before) {
      for (size_t after : {0, 5, 33}) {
        const std::string input =
            std::string(before, 'k') + piece + std::string(after, 'm') + "\nend";
        SCOPED_TRACE(testing::Message() << "piece " << piece << " after " << before);
        Host host(static_cast<uint32_t>(input.size()));
        ASSERT_EQ(host.Call(Routine(), input), 0u);
        ExpectModel(host, input);
      }
    }
  }
}

// Escapes that decoding makes out of other escapes, as many layers deep as
// there are passes, and so many of them that a pass cannot list them all.
TEST_P(Normalize, DecodesEscapesThatDecodingMade) {
  const struct {
    const char *what;
    std::string input;
  } cases[] = {
      {"three layers", "%252541"},
      {"four layers", "a%25252541b"},
      {"a failed % before a decoded digit", "%%341"},
      {"a failed % five bytes before", "%u004%3141"},
      {"a failed % six bytes before", "%u0041%3141"},
      {"a failed % five bytes before an escape of the second pass", "%u004%2533"},
      {"a failed % five bytes before, past escapes of the second pass", "%u%2530%2530%2534%2531"},
      {"an escape the second pass made, read past the digits it took", "%2525u0041"},
      {"a failed % before escapes of the second and third passes", "%u%2530%2530%252534%252531"},
      {"a decoded % from four digits", "%u002541x"},
      {"decoded line feeds", "ab%250a%25250acd"},
      {"more than a pass lists", Repeat("%2541", 300) + "\n" + Repeat("%%341", 300)},
      {"layers at the end", Repeat("xy", 100) + "%2525%32%35%34%31"},
      {"failed % side by side before a decoded digit", "ab%%%%%341"},
      {"spots at every distance",
       [] {
         std::string s;
         for (size_t gap = 0; gap <= 140; ++gap) s += "%2541" + std::string(gap, 'g');
         return s;
       }()},
      {"mixed", MixedText(5000, 99)},
      {"edge", EdgeText(5000, 98)},
      // Where later passes take escapes out without moving the text: 0
      // bytes beside what they took, passes and escapes past what one call
      // lists, and a pass that finds more spots than it lists.
      {"0 bytes beside escapes of later passes",
       [] {
         static const char kText[] = "a\0%2541\0b%2500%2541\0\0%u%2530%2530\0%2534\0%25u00%2541";
         return std::string(kText, sizeof kText - 1);
       }()},
      {"edge with 0 bytes",
       [] {
         std::string s = EdgeText(5000, 97);
         std::replace(s.begin(), s.end(), 'z', '\0');
         return s;
       }()},
      {"more passes than a call lists", "a%%25252525252525252525252541b%25252525252525252525250a"},
      {"more escapes than a call lists", Repeat("%25252541-", 256)},
      {"spots past a list with escapes taken out", Repeat("%25u2525xy", 200)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Host host(static_cast<uint32_t>(c.input.size()) + 3);
    ASSERT_EQ(host.Call(Routine(), c.input), 0u);
    ExpectModel(host, c.input);
  }
}

// An input that lies in the output, as a caller that normalises in place
// hands it: the output is cleared before the input is read, by every
// variant, so each gives what the scalar routine gives.
TEST_P(Normalize, ClearsAnOutputThatHoldsTheInputFirst) {
  const std::string text = MixedText(3000, 21);
  for (uint32_t offset : {0u, 999u}) {
    SCOPED_TRACE(offset);
    Host scalar(4000), host(4000);
    for (Host *h : {&scalar, &host}) {
      std::memcpy(h->WritableOutput() + offset, text.data(), text.size());
    }
    const auto n = static_cast<uint32_t>(text.size());
    ASSERT_EQ(scalar.Call(NormalizeScalar, scalar.WritableOutput() + offset, n), 0u);
    ASSERT_EQ(host.Call(Routine(), host.WritableOutput() + offset, n), 0u);
    EXPECT_EQ(host.State(), scalar.State());
  }
}

// Line buffers or the line-start table lying in the output, and both apart
// from it, in one block of memory: every byte of the block as the scalar
// routine leaves it, whichever way a variant writes its lines.
TEST_P(Normalize, GivesWhatTheScalarRoutineGivesWhereBuffersLieInTheOutput) {
  const std::string input = MixedText(20000, 31);
  constexpr uint32_t kCapacity = 150000, kStride = 260;
  const struct {
    const char *what;
    size_t lines_at, starts_at;
  } layouts[] = {
      {"apart", 160000, 300000},
      {"line buffers in the output", 4, 300000},
      {"line buffers reaching into the output", kCapacity - 100 * kStride, 300000},
      {"line starts in the output", 160000, 40000},
  };
  constexpr size_t kPointersAt = 304000, kBlock = 310000;
  auto run = [&](NormalizeRoutine routine, std::vector<uint8_t> &block, size_t lines_at,
                 size_t starts_at) {
    auto **lines = reinterpret_cast<uint8_t **>(block.data() + kPointersAt);
    for (uint32_t j = 0; j < kLines; ++j) lines[j] = block.data() + lines_at + kStride * j + 4;
    uint32_t count = 0, total = 0;
    memory = MemoryLibrary{};
    const uint32_t result = routine(block.data(), reinterpret_cast<const uint8_t *>(input.data()),
                                    reinterpret_cast<uint32_t *>(block.data() + starts_at), lines,
                                    &count, &total, static_cast<uint32_t>(input.size()), kCapacity);
    // The pointers differ between blocks; nothing writes them.
    std::fill(block.begin() + kPointersAt, block.begin() + kPointersAt + sizeof lines * kLines, 0);
    return std::vector<uint32_t>{result, count, total};
  };
  for (const auto &layout : layouts) {
    SCOPED_TRACE(layout.what);
    std::vector<uint8_t> expected(kBlock, 0xA5), got(kBlock, 0xA5);
    const auto want = run(NormalizeScalar, expected, layout.lines_at, layout.starts_at);
    EXPECT_EQ(run(Routine(), got, layout.lines_at, layout.starts_at), want);
    EXPECT_TRUE(got == expected);
  }
}

// Many inputs of the kind that finds faults, at capacities that cut them
// anywhere: through an escape, a block or a line.
TEST_P(Normalize, MatchesTheModelOnTextDenseInEdges) {
  std::mt19937 random(5);
  for (uint32_t seed = 0; seed < 300; ++seed) {
    const size_t n = random() % 1500;
    const std::string input = seed % 2 ? EdgeText(n, seed) : MixedText(n, seed);
    const uint32_t capacity = seed % 3 == 0 ? 1 + static_cast<uint32_t>(random() % (n + 1))
                                            : static_cast<uint32_t>(n + 40);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " capacity " << capacity);
    Host host(capacity, seed % 16);
    ASSERT_EQ(host.Call(Routine(), input), 0u);
    ExpectModel(host, input);
  }
}

// The line limits where blocks end: the 499th line completed by a line feed
// or by its 256th character at every offset of a block (of 64 bytes at
// most), and lines of exactly 255 characters.
TEST_P(Normalize, StopsAtTheLineLimitsAnywhereInABlock) {
  for (size_t shift = 0; shift < 65; ++shift) {
    const std::string head = std::string(shift, ' ') + Repeat("x\n", 498);
    for (const std::string &tail : {std::string(300, 'y') + "\nz", std::string(255, 'y') + "\nzz",
                                    std::string(254, 'y') + "%41%42", std::string("q\n\nr"),
                                    Repeat(std::string(255, 'w'), 3)}) {
      const std::string input = head + tail;
      SCOPED_TRACE(testing::Message() << "shift " << shift << " tail " << tail.size());
      Host host(static_cast<uint32_t>(input.size()));
      ASSERT_EQ(host.Call(Routine(), input), 0u);
      ExpectModel(host, input);
    }
  }
  const std::string full = Repeat(std::string(255, 'c') + "\n", 3) + std::string(255 * 2, 'd');
  Host host(static_cast<uint32_t>(full.size()));
  ASSERT_EQ(host.Call(Routine(), full), 0u);
  ExpectModel(host, full);
}

// Only the first capacity bytes take part: an escape cut by it stays as it
// is, at capacities on either side of the block sizes.
TEST_P(Normalize, CapacityCutsEscapesAndBlocks) {
  for (uint32_t capacity :
       {1u, 2u, 3u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 95u, 96u, 97u, 127u, 128u, 129u}) {
    for (const char *escape : {"%41", "%u0041", "%2541"}) {
      for (uint32_t back = 0; back <= 6; ++back) {
        const uint32_t at = capacity > back ? capacity - back : 0;
        const std::string input = std::string(at, 'v') + escape + "tail";
        SCOPED_TRACE(testing::Message()
                     << "capacity " << capacity << " " << escape << " at " << at);
        Host host(capacity);
        ASSERT_EQ(host.Call(Routine(), input), 0u);
        ExpectModel(host, input);
      }
    }
  }
}

// Input ending at an inaccessible page and starting just after one, and a
// work block placed the same ways: a read of one byte outside faults.
TEST_P(Normalize, ReadsNothingPastItsInputOrItsBlock) {
  FencedPages pages(8192);
  for (size_t n : {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 4095, 4096, 4097, 8192}) {
    const std::string text = EdgeText(n, static_cast<uint32_t>(n));
    for (bool at_end : {true, false}) {
      uint8_t *input = at_end ? pages.EndingAtFence(n) : pages.StartingAfterFence(n);
      std::memcpy(input, text.data(), n);
      for (Block block : {Block::kEndingAtFence, Block::kStartingAfterFence}) {
        SCOPED_TRACE(testing::Message() << n << " bytes " << (at_end ? "ending" : "starting"));
        Host host(static_cast<uint32_t>(n));
        MemoryBehaviour behaviour;
        behaviour.block = block;
        ASSERT_EQ(host.Call(Routine(), input, static_cast<uint32_t>(n), behaviour), 0u);
        ExpectModel(host, text);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Normalize, testing::ValuesIn(RunnableCandidates(kSlotNormalize)),
                         CandidateName<testing::TestParamInfo<const Candidate *>>);

}  // namespace
}  // namespace quorlin_test
