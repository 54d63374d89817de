// PowModMul64 against PowModScalar (and, on small cases, PowModReference):
// odd moduli across the Karatsuba split at 32 limbs and its second level at
// 64, even moduli of every shape the split into odd part and power of two
// meets (2^s alone, an odd part of one limb, s across a limb boundary), the
// moduli 0, 1 and 2, bases at and above the modulus, exponents of one bit to
// 8192 bits, and the result written over the base.
#include "bignum/powmod.h"

#include <cstring>
#include <vector>

#include "memory/move.h"
#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"
#include "tests/support/guarded.h"

extern "C" {
Routine DispatchTable[kSlotCount];
uint8_t WorkArea[kWorkAreaSize];
}

namespace quorlin_a64 {
namespace {

using quorlin_test::RandomBytes;
using Number = std::vector<uint32_t>;

Number Random(int bits, uint32_t seed) {
  Number x(kBigNumberWords, 0);
  const std::vector<uint8_t> bytes = RandomBytes(4 * kBigNumberWords, seed);
  std::memcpy(x.data(), bytes.data(), (bits + 7) / 8);
  if (bits % 32 != 0) x[bits / 32] &= (uint32_t{1} << (bits % 32)) - 1;
  if (bits > 0) x[(bits - 1) / 32] |= uint32_t{1} << ((bits - 1) % 32);  // exactly `bits` bits
  return x;
}

Number Small(uint32_t v) {
  Number x(kBigNumberWords, 0);
  x[0] = v;
  return x;
}

// Both routines on the same inputs, results compared in full; the
// candidate's result also written over its base.
void Check(const Number &m, const Number &e, uint32_t e_bits, const Number &b, const char *what,
           bool with_reference = false) {
  Number expected(kBigNumberWords, 0x5A5A5A5A), got(kBigNumberWords, 0xA5A5A5A5);
  PowModScalar(e_bits, m.data(), e.data(), b.data(), expected.data());
  PowModMul64(e_bits, m.data(), e.data(), b.data(), got.data());
  A64_CHECK(got == expected, what << ": exponent bits " << e_bits);
  Number in_place = b;
  PowModMul64(e_bits, m.data(), e.data(), in_place.data(), in_place.data());
  A64_CHECK(in_place == expected, what << ": over the base, exponent bits " << e_bits);
  if (with_reference) {
    Number reference(kBigNumberWords, 0);
    PowModReference(e_bits, m.data(), e.data(), b.data(), reference.data());
    A64_CHECK(reference == expected, what << ": the reference, exponent bits " << e_bits);
  }
}

void OddModuli() {
  DispatchTable[kSlotMove] = reinterpret_cast<Routine>(MoveNeon);
  // Limbs of 64 bits: 31 to 33 and 63 to 65 limbs cross the split and its
  // second level; 128 is the full size.
  for (int bits : {64, 65, 127, 500, 1024, 1984, 1985, 2048, 2049, 2112, 3000, 4032, 4096, 4097,
                   4160, 6000, 8191, 8192}) {
    Number m = Random(bits, static_cast<uint32_t>(bits));
    m[0] |= 1;
    const Number b = Random(bits - 1, static_cast<uint32_t>(bits + 1));
    const Number e = Random(48, static_cast<uint32_t>(bits + 2));
    Check(m, e, 48, b, "odd modulus", bits <= 1024);
    const Number above = Random(8192, static_cast<uint32_t>(bits + 3));  // base above m
    Check(m, e, 48, above, "odd modulus, base above it");
  }
  Number m = Random(8192, 7);
  m[0] |= 1;
  Check(m, Random(8192, 8), 8192, Random(8192, 9), "full size, full exponent");
}

void EvenModuli() {
  DispatchTable[kSlotMove] = reinterpret_cast<Routine>(MoveNeon);
  for (int bits : {64, 200, 1024, 2048, 2113, 4096, 8192}) {
    for (int s : {1, 5, 63, 64, 65, 130, 1000}) {
      if (s >= bits) continue;
      // m = o 2^s with o odd.
      Number o = Random(bits - s, static_cast<uint32_t>(bits * 7 + s));
      o[0] |= 1;
      Number m(kBigNumberWords, 0);
      for (int k = kBigNumberWords * 32 - 1; k >= s; --k) {
        const int from = k - s;
        if (o[from / 32] >> (from % 32) & 1) m[k / 32] |= uint32_t{1} << (k % 32);
      }
      Check(m, Random(40, static_cast<uint32_t>(s)), 40, Random(bits, static_cast<uint32_t>(s + 1)),
            "even modulus", bits <= 200);
    }
    // A power of two alone, and an odd part of one.
    Number power(kBigNumberWords, 0);
    power[(bits - 1) / 32] = uint32_t{1} << ((bits - 1) % 32);
    Check(power, Random(33, 3), 33, Random(8192, 4), "a power of two");
    Number three_times = Small(0);
    // 3 2^(bits - 2): the odd part 3.
    three_times[(bits - 2) / 32] |= uint32_t{1} << ((bits - 2) % 32);
    three_times[(bits - 1) / 32] |= uint32_t{1} << ((bits - 1) % 32);
    Check(three_times, Random(64, 5), 64, Random(8192, 6), "an odd part of 3");
  }
}

void SpecialCases() {
  DispatchTable[kSlotMove] = reinterpret_cast<Routine>(MoveNeon);
  const Number b = Random(8192, 11);
  const Number e = Random(20, 12);
  Check(Small(0), e, 20, b, "modulus 0");
  Check(Small(1), e, 20, b, "modulus 1");
  Check(Small(2), e, 20, b, "modulus 2");
  Check(Small(3), e, 20, b, "modulus 3", true);
  Number m = Random(2048, 13);
  m[0] |= 1;
  Check(m, Small(0), 0, b, "exponent with no bits");
  Check(m, Small(0), 32, b, "exponent of zero words");
  Check(m, Small(1), 1, b, "exponent 1");
  Check(m, Small(2), 2, Small(0), "base 0");
  Check(m, e, 20, m, "base equal to the modulus");
  Number m_minus_one = m;
  m_minus_one[0] -= 1;
  Check(m, Small(2), 2, m_minus_one, "base m - 1");
}

}  // namespace

std::vector<Group> PowModGroups() {
  return {
      {"PowModMul64: odd moduli", OddModuli},
      {"PowModMul64: even moduli", EvenModuli},
      {"PowModMul64: special cases", SpecialCases},
  };
}

}  // namespace quorlin_a64
