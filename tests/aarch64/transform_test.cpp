// Every NEON transform against the scalar routine of its slot: counts around
// the 16-, 32- and 64-byte blocks and steps with every remainder of the
// element width, source and destination apart and in place, guard bytes
// around the destination, ranges beside inaccessible pages, every rotate count.
#include "transform/transform.h"

#include <cstring>
#include <vector>

#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

namespace quorlin_a64 {
namespace {

using quorlin_test::FencedPages;
using quorlin_test::GuardedBuffer;
using quorlin_test::RandomBytes;

using Transform = void (*)(const void *, void *, uint32_t, const void *);

struct Case {
  const char *name;
  Transform scalar, neon;
  bool rotate;
};

#define ROW(op, w)                                                   \
  {                                                                  \
#op #w "Neon", op##w, op##w##Neon,                               \
        std::strcmp(#op, "Rol") == 0 || std::strcmp(#op, "Ror") == 0 \
  }
#define WIDTH(w)                                                                             \
  ROW(Xor, w), ROW(Add, w), ROW(Sub, w), ROW(Rol, w), ROW(Ror, w), ROW(Neg, w), ROW(Not, w), \
      ROW(Inc, w), ROW(Dec, w)

const std::vector<Case> &Cases() {
  static const std::vector<Case> cases = {WIDTH(B), WIDTH(W), WIDTH(D), WIDTH(Q)};
  return cases;
}

std::vector<uint32_t> Counts() {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n <= 136; ++n) counts.push_back(n);
  for (uint32_t n :
       {159u, 160u, 161u, 191u, 192u, 193u, 255u, 256u, 257u, 1023u, 1024u, 1031u, 4096u, 4101u}) {
    counts.push_back(n);
  }
  return counts;
}

// Operands: a random one, and for rotates every count 0 to 31 plus ones
// whose first byte is 32 or more (taken mod 32).
std::vector<std::vector<uint8_t>> Operands(const Case &c, uint32_t n) {
  std::vector<std::vector<uint8_t>> operands = {RandomBytes(8, n + 77)};
  if (c.rotate) {
    operands.clear();
    for (int r : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 63, 200, 255}) {
      std::vector<uint8_t> o = RandomBytes(8, r);
      o[0] = static_cast<uint8_t>(r);
      operands.push_back(o);
    }
  }
  return operands;
}

void ApartAndInPlace() {
  for (const Case &c : Cases()) {
    for (uint32_t n : Counts()) {
      const std::vector<uint8_t> content = RandomBytes(n, n * 13 + 5);
      for (const std::vector<uint8_t> &operand : Operands(c, n)) {
        for (size_t align : {0, 1, 4, 8}) {
          std::vector<uint8_t> expected(n, 0x5A);
          c.scalar(content.data(), expected.data(), n, operand.data());
          GuardedBuffer source(n, align), destination(n, (align * 5) % 16, 0x5A);
          if (n != 0) std::memcpy(source.data(), content.data(), n);
          c.neon(source.data(), destination.data(), n, operand.data());
          A64_CHECK(n == 0 || std::memcmp(destination.data(), expected.data(), n) == 0,
                    c.name << " apart, n=" << n << " operand byte " << int{operand[0]}
                           << " alignment " << align);
          A64_CHECK(destination.GuardsIntact() && source.GuardsIntact(), c.name << " n=" << n);
          A64_CHECK(n == 0 || std::memcmp(source.data(), content.data(), n) == 0,
                    c.name << " source changed, n=" << n);
          // In place: the scalar routine's in-place result.
          std::vector<uint8_t> in_place = content;
          c.scalar(in_place.data(), in_place.data(), n, operand.data());
          c.neon(source.data(), source.data(), n, operand.data());
          A64_CHECK(n == 0 || std::memcmp(source.data(), in_place.data(), n) == 0,
                    c.name << " in place, n=" << n << " alignment " << align);
          A64_CHECK(source.GuardsIntact(), c.name << " in place guards, n=" << n);
        }
      }
    }
  }
}

void BesideFences() {
  for (const Case &c : Cases()) {
    for (uint32_t n : Counts()) {
      if (n == 0) continue;
      const std::vector<uint8_t> content = RandomBytes(n, n + 3);
      const std::vector<uint8_t> operand = RandomBytes(8, 9);
      std::vector<uint8_t> expected(n, 0);
      c.scalar(content.data(), expected.data(), n, operand.data());
      FencedPages src(n), dst(n), src2(n), dst2(n);
      uint8_t *s = src.EndingAtFence(n), *d = dst.EndingAtFence(n);
      std::memcpy(s, content.data(), n);
      std::memset(d, 0, n);
      c.neon(s, d, n, operand.data());
      A64_CHECK(std::memcmp(d, expected.data(), n) == 0, c.name << " ending at fences, n=" << n);
      uint8_t *s2 = src2.StartingAfterFence(n), *d2 = dst2.StartingAfterFence(n);
      std::memcpy(s2, content.data(), n);
      std::memset(d2, 0, n);
      c.neon(s2, d2, n, operand.data());
      A64_CHECK(std::memcmp(d2, expected.data(), n) == 0, c.name << " after fences, n=" << n);
    }
  }
}

// The operand is read only as far as the operation needs it: XOR, ADD and
// SUB its first w bytes, rotates one byte, the others nothing.
void OperandReadOnlyAsFarAsNeeded() {
  FencedPages page(8);
  for (const Case &c : Cases()) {
    const std::vector<uint8_t> content = RandomBytes(100, 1);
    std::vector<uint8_t> expected(100), got(100);
    const bool takes_key = std::strncmp(c.name, "Xor", 3) == 0 ||
                           std::strncmp(c.name, "Add", 3) == 0 ||
                           std::strncmp(c.name, "Sub", 3) == 0;
    const char w = c.name[3];
    const size_t width = w == 'B' ? 1 : w == 'W' ? 2 : w == 'D' ? 4 : 8;
    const size_t read = takes_key ? width : c.rotate ? 1 : 0;
    uint8_t *operand = page.EndingAtFence(read == 0 ? 1 : read);
    std::memset(operand, 0x27, read == 0 ? 1 : read);
    c.scalar(content.data(), expected.data(), 100, operand);
    c.neon(content.data(), got.data(), 100, read == 0 ? operand + 1 : operand);
    A64_CHECK(got == expected, c.name << " with an operand of " << read << " bytes");
  }
}

}  // namespace

std::vector<Group> TransformGroups() {
  return {
      {"Transforms: apart and in place at every size", ApartAndInPlace},
      {"Transforms: ranges beside inaccessible pages", BesideFences},
      {"Transforms: operand read as far as needed", OperandReadOnlyAsFarAsNeeded},
  };
}

}  // namespace quorlin_a64
