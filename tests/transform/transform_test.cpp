#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "quorlin.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

// Operation indices as the selector carries them.
enum Index { kXor = 1, kAdd, kSub, kRol, kRor, kNeg, kNot, kInc, kDec };

struct Entry {
  uint32_t width;  // bytes
  uint32_t index;
};

Entry EntryOf(int slot) {
  const int i = slot - kSlotTransform;
  return {1u << (i / 9), static_cast<uint32_t>(i % 9 + 1)};
}

int SlotOf(Entry e) {
  const int table = e.width == 1 ? 0 : e.width == 2 ? 1 : e.width == 4 ? 2 : 3;
  return QUORLIN_TRANSFORM_SLOT(table, static_cast<int>(e.index));
}

uint32_t Selector(Entry e) { return e.index << 16 | e.width; }

// Operand bytes the operation reads: none for NEG, NOT, INC and DEC.
uint32_t OperandBytes(Entry e) { return e.index <= kSub ? e.width : e.index <= kRor ? 1 : 0; }

uint32_t BlockSize(const Candidate *c) {
  switch (c->variant) {
#if QUORLIN_ARCH_X86
    case kVariantMmx:
      return 8;
    case kVariantSse2:
      return 16;
    case kVariantAvx2:
      return 32;
#endif
    default:
      return 8;  // the scalar routines' widest word
  }
}

// ---- The model, from the table of operations, one element at a time.

uint64_t ReadLittleEndian(const uint8_t *p, uint32_t width) {
  uint64_t v = 0;
  for (uint32_t i = width; i-- > 0;) v = v << 8 | p[i];
  return v;
}

void WriteLittleEndian(uint8_t *p, uint32_t width, uint64_t v) {
  for (uint32_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bit i of e moves to bit (i + shift) mod bits.
uint64_t RotateBits(uint64_t e, uint32_t bits, uint32_t shift) {
  uint64_t r = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    if (e >> i & 1) r |= uint64_t{1} << ((i + shift) % bits);
  }
  return r;
}

uint64_t ModelElement(Entry entry, uint64_t e, const uint8_t *operand) {
  const uint32_t bits = 8 * entry.width;
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  const uint64_t k = entry.index <= kSub ? ReadLittleEndian(operand, entry.width) : 0;
  const uint32_t c = entry.index == kRol || entry.index == kRor ? operand[0] % 32 : 0;
  switch (entry.index) {
    case kXor:
      return e ^ k;
    case kAdd:
      return (e + k) & mask;
    case kSub:
      return (e - k) & mask;
    case kRol:
      return RotateBits(e, bits, c);
    case kRor:
      return RotateBits(e, bits, bits - c % bits);
    case kNeg:
      return (mask - e + 1) & mask;
    case kNot:
      return e ^ mask;
    case kInc:
      return (e + 1) & mask;
    case kDec:
      return (e - 1) & mask;
  }
  ADD_FAILURE() << "index " << entry.index;
  return 0;
}

// The destination after the transform: `before` with its count / width
// elements replaced, the bytes behind them as they were.
std::vector<uint8_t> Model(Entry entry, const uint8_t *source, std::vector<uint8_t> before,
                           uint32_t count, const uint8_t *operand) {
  for (uint32_t at = 0; at + entry.width <= count; at += entry.width) {
    const uint64_t e = ReadLittleEndian(source + at, entry.width);
    WriteLittleEndian(before.data() + at, entry.width, ModelElement(entry, e, operand));
  }
  return before;
}

using Call = std::function<void(const void *, void *, uint32_t, const void *)>;

Call ThroughFunction07(Entry e) {
  return [selector = Selector(e)](const void *s, void *d, uint32_t n, const void *k) {
    Function07(s, d, n, k, selector);
  };
}

std::vector<uint8_t> Bytes(const uint8_t *p, size_t n) { return std::vector<uint8_t>(p, p + n); }

// Every transform candidate this processor runs, slot by slot; the scalar
// defaults alone; the vector candidates alone.
std::vector<const Candidate *> Transforms(bool scalar, bool vector) {
  std::vector<const Candidate *> found;
  for (int slot = kSlotTransform; slot < kSlotCount; ++slot) {
    for (const Candidate *c : RunnableCandidates(slot)) {
      if (c->variant == kVariantScalar ? scalar : vector) found.push_back(c);
    }
  }
  return found;
}

const auto kName = CandidateName<testing::TestParamInfo<const Candidate *>>;

// ---- The 36 defaults and Function07 against the model.

class Defaults : public testing::TestWithParam<const Candidate *> {
 protected:
  Entry entry() const { return EntryOf(GetParam()->slot); }
  Call routine() const { return As<TransformRoutine>(GetParam()); }
};

// Operands to try: rotate bytes that wrap at 8, 16, 32 (and not at 64), and
// random values whose every byte matters for XOR, ADD and SUB.
std::vector<std::vector<uint8_t>> Operands(Entry e) {
  std::vector<std::vector<uint8_t>> operands;
  if (e.index == kRol || e.index == kRor) {
    for (uint8_t r : {0, 1, 4, 7, 8, 15, 16, 31, 32, 33, 255}) operands.push_back({r});
  } else if (e.index <= kSub) {
    for (uint32_t seed = 1; seed <= 4; ++seed) operands.push_back(RandomBytes(8, seed * 97));
    operands.push_back(std::vector<uint8_t>(8, 0xFF));
  } else {
    operands.push_back({});
  }
  return operands;
}

TEST_P(Defaults, MatchModelDirectlyAndThroughFunction07) {
  const Entry e = entry();
  const uint32_t w = e.width;
  const uint32_t counts[] = {0, w - 1, w, w + 1, 2 * w, 3 * w - 1, 7 * w, 7 * w + w - 1, 257, 1000};
  for (const Call &call : {routine(), ThroughFunction07(e)}) {
    for (const std::vector<uint8_t> &operand : Operands(e)) {
      for (uint32_t n : counts) {
        const std::vector<uint8_t> source = RandomBytes(n, n + 11);
        const std::vector<uint8_t> before = RandomBytes(n, n + 12);
        const uint8_t *k = operand.empty() ? nullptr : operand.data();
        const std::vector<uint8_t> expected = Model(e, source.data(), before, n, k);
        GuardedBuffer s(n, 3), d(n, 1);
        if (n != 0) std::memcpy(s.data(), source.data(), n);
        if (n != 0) std::memcpy(d.data(), before.data(), n);
        call(s.data(), d.data(), n, k);
        ASSERT_EQ(Bytes(d.data(), n), expected) << "count " << n;
        ASSERT_EQ(Bytes(s.data(), n), source) << "source changed, count " << n;
        // In place: the source is the destination.
        call(s.data(), s.data(), n, k);
        ASSERT_EQ(Bytes(s.data(), n), Model(e, source.data(), source, n, k)) << "count " << n;
        ASSERT_TRUE(s.GuardsIntact() && d.GuardsIntact()) << "count " << n;
      }
    }
  }
}

// The inverse pairs give back the source at every width.
TEST_P(Defaults, InversePairsRestoreTheSource) {
  const Entry e = entry();
  const Index inverse[] = {kXor, kSub, kAdd, kRor, kRol, kNeg, kNot, kDec, kInc};
  const Entry back{e.width, static_cast<uint32_t>(inverse[e.index - 1])};
  const uint32_t n = 40 * e.width + e.width - 1;
  const std::vector<uint8_t> source = RandomBytes(n, 5);
  const std::vector<uint8_t> operand = RandomBytes(8, 6);
  for (uint8_t rotate : {1, 4, 31, 33, 255}) {
    std::vector<uint8_t> k = operand;
    k[0] = rotate;
    std::vector<uint8_t> buffer = source;
    Function07(buffer.data(), buffer.data(), n, k.data(), Selector(e));
    EXPECT_NE(buffer, source);
    Function07(buffer.data(), buffer.data(), n, k.data(), Selector(back));
    EXPECT_EQ(buffer, source) << "rotate byte " << int{rotate};
  }
}

INSTANTIATE_TEST_SUITE_P(All, Defaults, testing::ValuesIn(Transforms(true, false)), kName);

// ---- Named edge cases, through Function07 and every candidate of the slot:
// a buffer of equal elements, long enough for blocks and a tail.

struct Case {
  uint32_t width;
  Index index;
  uint64_t element;
  uint64_t operand;  // little-endian bytes; the first is the rotate byte
  uint64_t expected;
};

const Case kCases[] = {
    {4, kAdd, 0xFFFF, 1, 0x10000},
    {4, kSub, 0x10000, 1, 0xFFFF},
    {1, kAdd, 0xFF, 1, 0x00},
    {2, kAdd, 0xFFFF, 1, 0x0000},
    {8, kInc, 0xFFFFFFFF, 0, 0x100000000},
    {8, kDec, 0x100000000, 0, 0xFFFFFFFF},
    {8, kAdd, ~uint64_t{0}, 1, 0},
    {8, kSub, 0, 1, ~uint64_t{0}},
    {8, kAdd, 0x00000000FFFFFFFF, 0x0000000100000001, 0x0000000200000000},
    {8, kSub, 0x0000000200000000, 0x0000000100000001, 0x00000000FFFFFFFF},
    {8, kXor, 0, 0x0123456789ABCDEF, 0x0123456789ABCDEF},
    {8, kRol, uint64_t{1} << 63, 1, 1},
    {8, kRor, 1, 1, uint64_t{1} << 63},
    {8, kRol, uint64_t{1} << 31, 4, uint64_t{1} << 35},
    {8, kRor, uint64_t{1} << 32, 4, uint64_t{1} << 28},
    {8, kRol, 1, 40, 1 << 8},  // 40 mod 32, not mod 64
    {8, kRol, 1, 255, uint64_t{1} << 31},
    {8, kRol, 0x8000000000000001, 32, 0x8000000000000001},
    {4, kRol, 0x80000001, 32, 0x80000001},
    {2, kRol, 0x8001, 32, 0x8001},
    {1, kRol, 0x81, 32, 0x81},
    {8, kRol, uint64_t{1} << 63, 33, 1},
    {4, kRol, 0x80000000, 33, 1},
    {2, kRol, 0x8000, 33, 1},
    {1, kRol, 0x80, 33, 1},
    {1, kRol, 0x01, 255, 0x80},
    {2, kRor, 0x0001, 20, 0x1000},
    {1, kNeg, 0x80, 0, 0x80},
    {2, kNeg, 0x8000, 0, 0x8000},
    {4, kNeg, 0x80000000, 0, 0x80000000},
    {8, kNeg, uint64_t{1} << 63, 0, uint64_t{1} << 63},
    {8, kNeg, 1, 0, ~uint64_t{0}},
    {8, kNeg, 0x100000000, 0, 0xFFFFFFFF00000000},
    {8, kNot, 0x00000000FFFFFFFF, 0, 0xFFFFFFFF00000000},
    {1, kDec, 0x00, 0, 0xFF},
    {2, kInc, 0x00FF, 0, 0x0100},
};

TEST(Transform, NamedCasesInEveryCandidate) {
  for (const Case &c : kCases) {
    const Entry e{c.width, static_cast<uint32_t>(c.index)};
    const uint32_t n = 64 + 3 * c.width;  // blocks for both block sizes, then a tail
    std::vector<uint8_t> source(n), expected(n);
    for (uint32_t at = 0; at < n; at += c.width) {
      WriteLittleEndian(source.data() + at, c.width, c.element);
      WriteLittleEndian(expected.data() + at, c.width, c.expected);
    }
    uint8_t operand[8];
    WriteLittleEndian(operand, 8, c.operand);
    std::vector<std::pair<std::string, Call>> calls = {{"Function07", ThroughFunction07(e)}};
    for (const Candidate *candidate : RunnableCandidates(SlotOf(e))) {
      calls.emplace_back(candidate->name, As<TransformRoutine>(candidate));
    }
    for (const auto &[name, call] : calls) {
      std::vector<uint8_t> destination(n, 0x5A);
      call(source.data(), destination.data(), n, operand);
      EXPECT_EQ(destination, expected) << name << " on " << std::hex << c.element;
    }
  }
}

// ---- Function07's selector and dispatch.

struct Probe {
  int calls;
  const void *source, *operand;
  void *destination;
  uint32_t count;
} probe;

void Record(const void *source, void *destination, uint32_t count, const void *operand) {
  probe = {probe.calls + 1, source, operand, destination, count};
}

// Each selector reaches its own slot, read at the moment of the call.
TEST(Function07, CallsTheSlotOfItsSelectorAsTheTableHoldsIt) {
  uint8_t source[4], destination[4], operand[8];
  for (int slot = kSlotTransform; slot < kSlotCount; ++slot) {
    const Routine held = DispatchTable[slot];
    DispatchTable[slot] = reinterpret_cast<Routine>(Record);
    probe = {};
    Function07(source, destination, 0xDEADBEEF, operand, Selector(EntryOf(slot)));
    DispatchTable[slot] = held;
    EXPECT_EQ(probe.calls, 1) << "slot " << slot;
    EXPECT_EQ(probe.source, source);
    EXPECT_EQ(probe.destination, destination);
    EXPECT_EQ(probe.count, 0xDEADBEEFu);
    EXPECT_EQ(probe.operand, operand);
  }
}

// An unsupported width or index calls nothing and writes nothing.
TEST(Function07, IgnoresUnsupportedSelectors) {
  Routine held[kSlotCount];
  std::memcpy(held, DispatchTable, sizeof held);
  for (int slot = kSlotTransform; slot < kSlotCount; ++slot) {
    DispatchTable[slot] = reinterpret_cast<Routine>(Record);
  }
  probe = {};
  const uint32_t widths[] = {0, 3, 5, 6, 7, 9, 16, 0x101, 0x104, 0xFFFF};
  const uint32_t indices[] = {0, 10, 11, 0x100, 0x8001, 0xFFFF};
  std::vector<uint32_t> selectors;
  for (uint32_t w : widths) selectors.push_back(kAdd << 16 | w);
  for (uint32_t i : indices) selectors.push_back(i << 16 | 4);
  for (uint32_t selector : selectors) {
    Function07(nullptr, nullptr, 64, nullptr, selector);
  }
  std::memcpy(DispatchTable, held, sizeof held);
  EXPECT_EQ(probe.calls, 0);
  // With the real routines in place, too: the destination keeps every byte.
  const std::vector<uint8_t> source = RandomBytes(64, 1), operand = RandomBytes(8, 2);
  for (uint32_t selector : selectors) {
    GuardedBuffer d(64, 0, 0x3C);
    Function07(source.data(), d.data(), 64, operand.data(), selector);
    EXPECT_EQ(Bytes(d.data(), 64), std::vector<uint8_t>(64, 0x3C)) << std::hex << selector;
    EXPECT_TRUE(d.GuardsIntact());
  }
}

// ---- Every candidate, the vector ones against the scalar routine of their slot.

class EveryCandidate : public testing::TestWithParam<const Candidate *> {
 protected:
  Entry entry() const { return EntryOf(GetParam()->slot); }
  TransformRoutine routine() const { return As<TransformRoutine>(GetParam()); }
  // Counts from 0 past three whole blocks (of 16 bytes at least) and a tail element.
  uint32_t MaxCount() const {
    return 3 * std::max<uint32_t>(16, BlockSize(GetParam())) + entry().width;
  }
};

// Source and destination end where the elements end, right at an
// inaccessible page, with count % w more bytes in count, or start right
// after one; the operand is exactly the bytes the operation reads, also at a
// fence, or a null pointer.
TEST_P(EveryCandidate, TouchNothingOutsideTheElements) {
  const Entry e = entry();
  FencedPages source_pages(4096), destination_pages(4096), operand_pages(4096);
  const std::vector<uint8_t> operand = RandomBytes(OperandBytes(e), 9);
  const uint8_t *k = nullptr;
  if (!operand.empty()) {
    uint8_t *at = operand_pages.EndingAtFence(operand.size());
    std::memcpy(at, operand.data(), operand.size());
    k = at;
  }
  for (uint32_t n = 0; n <= MaxCount(); ++n) {
    const uint32_t whole = n / e.width * e.width;
    const std::vector<uint8_t> content = RandomBytes(whole, n);
    for (bool at_end : {true, false}) {
      uint8_t *s =
          at_end ? source_pages.EndingAtFence(whole) : source_pages.StartingAfterFence(whole);
      uint8_t *d = at_end ? destination_pages.EndingAtFence(whole)
                          : destination_pages.StartingAfterFence(whole);
      if (whole != 0) std::memcpy(s, content.data(), whole);
      routine()(s, d, n, k);
      ASSERT_EQ(Bytes(d, whole), Model(e, content.data(), content, whole, k)) << n;
      routine()(s, s, n, k);
      ASSERT_EQ(Bytes(s, whole), Model(e, content.data(), content, whole, k)) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, EveryCandidate, testing::ValuesIn(Transforms(true, true)), kName);

class Vector : public EveryCandidate {};
// A processor family may have no vector transforms yet.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Vector);

TEST_P(Vector, MatchesScalarAtEveryCountAndAlignment) {
  const Entry e = entry();
  const TransformRoutine scalar = As<TransformRoutine>(RunnableCandidates(GetParam()->slot)[0]);
  const uint32_t max_count = 3 * BlockSize(GetParam()) + e.width;
  const size_t alignments[] = {0, 1, 2, 3, 5, 8, 13, 31};
  for (uint32_t n = 0; n <= max_count; ++n) {
    const std::vector<uint8_t> source = RandomBytes(n, n);
    const std::vector<uint8_t> before = RandomBytes(n, n + 1000);
    const std::vector<uint8_t> operand = RandomBytes(8, n + 2000);
    const uint8_t *k = OperandBytes(e) == 0 ? nullptr : operand.data();
    std::vector<uint8_t> expected = before;
    scalar(source.data(), expected.data(), n, k);
    std::vector<uint8_t> in_place = source;
    scalar(in_place.data(), in_place.data(), n, k);
    for (size_t align_s : alignments) {
      for (size_t align_d : alignments) {
        GuardedBuffer s(n, align_s), d(n, align_d);
        if (n != 0) std::memcpy(s.data(), source.data(), n);
        if (n != 0) std::memcpy(d.data(), before.data(), n);
        routine()(s.data(), d.data(), n, k);
        ASSERT_EQ(Bytes(d.data(), n), expected)
            << "count " << n << " at " << align_s << "/" << align_d;
        ASSERT_EQ(Bytes(s.data(), n), source) << "source changed, count " << n;
        routine()(d.data(), d.data(), n, k);
        std::vector<uint8_t> twice = expected;
        scalar(twice.data(), twice.data(), n, k);
        ASSERT_EQ(Bytes(d.data(), n), twice) << "in place, count " << n << " at " << align_d;
        ASSERT_TRUE(s.GuardsIntact() && d.GuardsIntact()) << "count " << n;
      }
    }
    GuardedBuffer whole(n, 7);
    if (n != 0) std::memcpy(whole.data(), source.data(), n);
    routine()(whole.data(), whole.data(), n, k);
    ASSERT_EQ(Bytes(whole.data(), n), in_place) << "in place, count " << n;
  }
}

TEST_P(Vector, LargeBuffersMatchScalar) {
  const Entry e = entry();
  const TransformRoutine scalar = As<TransformRoutine>(RunnableCandidates(GetParam()->slot)[0]);
  const std::vector<uint8_t> operand = RandomBytes(8, 77);
  for (uint32_t n : {255u, 4096u + e.width - 1, 65536u + 3}) {
    const std::vector<uint8_t> source = RandomBytes(n, n);
    std::vector<uint8_t> expected(n, 0x11), got(n, 0x11);
    scalar(source.data(), expected.data(), n, operand.data());
    routine()(source.data(), got.data(), n, operand.data());
    ASSERT_EQ(got, expected) << "count " << n;
  }
}

// Long enough that the 64-byte blocks are placed on the destination's cache
// lines (from 512 bytes of elements): every offset of the destination in a
// line, counts on both sides of that length and of a block more, separate
// and in place, guards intact.
TEST_P(Vector, MatchesScalarAtEveryDestinationOffsetInALine) {
  const Entry e = entry();
  const TransformRoutine scalar = As<TransformRoutine>(RunnableCandidates(GetParam()->slot)[0]);
  const std::vector<uint8_t> operand = RandomBytes(8, 78);
  const uint8_t *k = OperandBytes(e) == 0 ? nullptr : operand.data();
  for (uint32_t n : {511u, 512u, 512u + e.width - 1, 512u + e.width, 575u, 576u, 577u, 703u}) {
    const std::vector<uint8_t> source = RandomBytes(n, n + 3000);
    std::vector<uint8_t> expected(n, 0x5A);
    scalar(source.data(), expected.data(), n, k);
    for (size_t align_d = 0; align_d < 64; ++align_d) {
      GuardedBuffer s(n, 64 - align_d), d(n, align_d, 0x5A), in_place(n, align_d);
      std::memcpy(s.data(), source.data(), n);
      std::memcpy(in_place.data(), source.data(), n);
      routine()(s.data(), d.data(), n, k);
      ASSERT_EQ(Bytes(d.data(), n), expected) << "count " << n << " at " << align_d;
      routine()(in_place.data(), in_place.data(), n, k);
      std::vector<uint8_t> expected_in_place = source;
      scalar(expected_in_place.data(), expected_in_place.data(), n, k);
      ASSERT_EQ(Bytes(in_place.data(), n), expected_in_place)
          << "in place, count " << n << " at " << align_d;
      ASSERT_TRUE(d.GuardsIntact() && in_place.GuardsIntact()) << "count " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Vector, testing::ValuesIn(Transforms(false, true)), kName);

// ---- 1- and 2-byte elements share words and registers: every element value
// in every lane position, against the model, so that no carry, borrow or
// rotated bit leaks into a neighbour.

class Narrow : public EveryCandidate {};

TEST_P(Narrow, EveryValueInEveryLane) {
  const Entry e = entry();
  const uint32_t values = e.width == 1 ? 256 : 65536;
  // Row r holds the values from r on, so that with up to 32 elements to a
  // block each lane position meets every value.
  const uint32_t rows = 32 / e.width;
  std::vector<uint8_t> source(rows * values * e.width);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t v = 0; v < values; ++v) {
      WriteLittleEndian(source.data() + (r * values + v) * e.width, e.width, (v + r) % values);
    }
  }
  const uint32_t n = static_cast<uint32_t>(source.size());
  std::vector<std::vector<uint8_t>> operands;
  if (e.index == kRol || e.index == kRor) {
    // Every count within the element, and two that wrap at 32.
    for (uint32_t r = 0; r <= 8 * e.width; ++r) operands.push_back({static_cast<uint8_t>(r), 0});
    operands.push_back({31, 0});
    operands.push_back({33, 0});
  } else if (e.index <= kSub) {
    for (uint32_t k : {0x0000u, 0x0001u, 0x007Fu, 0x0080u, 0x00FFu, 0x0100u, 0x7FFFu, 0x8000u,
                       0xFFFFu, 0x5AC3u}) {
      operands.push_back({static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)});
    }
  } else {
    operands.push_back({0, 0});
  }
  for (const std::vector<uint8_t> &operand : operands) {
    std::vector<uint8_t> destination(n);
    routine()(source.data(), destination.data(), n, operand.data());
    ASSERT_EQ(destination, Model(e, source.data(), destination, n, operand.data()))
        << "operand " << int{operand[0]} << ", " << int{operand[1]};
  }
}

std::vector<const Candidate *> NarrowTransforms() {
  std::vector<const Candidate *> found;
  for (const Candidate *c : Transforms(true, true)) {
    if (EntryOf(c->slot).width <= 2) found.push_back(c);
  }
  return found;
}

INSTANTIATE_TEST_SUITE_P(All, Narrow, testing::ValuesIn(NarrowTransforms()), kName);

#if QUORLIN_ARCH_X86
// ---- The MMX routines leave the x87 unit usable.

class Mmx : public EveryCandidate {};

// Without EMMS every x87 register stays tagged in use and the first load
// below overflows the register stack, giving a NaN.
TEST_P(Mmx, X87WorksAfterwards) {
  std::vector<uint8_t> buffer = RandomBytes(40, 3);
  const std::vector<uint8_t> operand = RandomBytes(8, 4);
  routine()(buffer.data(), buffer.data(), 40, operand.data());
  volatile long double a = 1.25L, b = 3.0L;
  const long double result = a * b + a / 2 - b;
  EXPECT_EQ(result, 1.375L);
}

std::vector<const Candidate *> MmxTransforms() {
  std::vector<const Candidate *> found;
  for (const Candidate *c : Transforms(false, true)) {
    if (c->variant == kVariantMmx) found.push_back(c);
  }
  return found;
}

INSTANTIATE_TEST_SUITE_P(All, Mmx, testing::ValuesIn(MmxTransforms()), kName);
// None where MMX is missing or QUORLIN_DISABLE names it (the sanitizer runs).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Mmx);
#endif

}  // namespace
}  // namespace quorlin_test
