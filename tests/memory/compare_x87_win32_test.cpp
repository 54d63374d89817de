// The DLL's CompareScalar lets the x87 unit take part in long compares. A
// host's x87 settings must change neither its results nor what the host
// finds in the x87 unit afterwards: control word, exception flags and an
// empty register stack, whatever precision control it runs with, whichever
// flags it has raised, and with the precision exception unmasked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "memory/compare.h"
#include "tests/support/guarded.h"
#include "tests/support/x87.h"

namespace quorlin_test {
namespace {

struct X87Environment {
  uint16_t control;
  uint16_t flags;  // status word bits 0-7: exception flags, stack fault, error summary
  uint16_t tag;
  uint16_t top;
};

// Leaves every exception masked, so a pending one cannot trap before
// LoadX87Environment resets the unit.
X87Environment ReadX87Environment() {
  uint16_t environment[14];
  __asm__ volatile("fnstenv %0" : "=m"(environment));
  return {environment[0], static_cast<uint16_t>(environment[2] & 0xFF), environment[4],
          static_cast<uint16_t>((environment[2] >> 11) & 7)};
}

// Loads a control word and exception flags, on an empty register stack.
void LoadX87Environment(uint16_t control, uint16_t flags) {
  uint16_t environment[14];
  __asm__ volatile("fninit\n\tfnstenv %0" : "=m"(environment));
  environment[0] = control;
  environment[2] = static_cast<uint16_t>((environment[2] & ~0xFF) | flags);
  __asm__ volatile("fldenv %0" : : "m"(environment));
}

struct Setting {
  const char *what;
  uint16_t control;
  uint16_t flags;
};

// Control words: every exception masked with 24-, 53- and 64-bit precision
// (0x027F is the Windows default), then the precision exception unmasked,
// every exception, and an unmasked exception left pending by the host.
const Setting kSettings[] = {
    {"53-bit precision", 0x027F, 0x00},
    {"64-bit precision", 0x037F, 0x00},
    {"24-bit precision", 0x007F, 0x00},
    {"53-bit precision, zero-divide flag raised", 0x027F, 0x04},
    {"53-bit precision, precision flag raised", 0x027F, 0x20},
    {"64-bit precision, overflow and precision flags raised", 0x037F, 0x28},
    {"53-bit precision, precision exception unmasked", 0x025F, 0x00},
    {"64-bit precision, every exception unmasked", 0x0340, 0x00},
    {"53-bit precision, invalid unmasked and its exception pending", 0x027E, 0x81},
};

// 8-byte values that one range holds where the other holds zeros (or the
// second value): differences a 53- or 24-bit significand must round, the
// largest possible one, and the smallest.
struct Lane {
  const char *what;
  uint64_t first, second;
};
const Lane kLanes[] = {
    {"57 significant bits", 0x0123456789ABCDEFull, 0},
    {"64-bit magnitude", 0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull},
    {"difference of one", 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFEull},
    {"top bit only", 0x8000000000000000ull, 0},
};

TEST(CompareScalarX87, ResultsAndHostStateUnderEverySetting) {
  const uint32_t kSizes[] = {1024, 1029, 2048 + 31, 4096};
  for (uint32_t n : kSizes) {
    const std::vector<uint8_t> content = RandomBytes(n, n);
    GuardedBuffer a(n, 1), b(n, 6);
    // Where the second range differs: the first 8 bytes of the first, an
    // eighth, a ninth and the last whole 32-byte block, and bytes compared
    // as words.
    std::vector<uint32_t> offsets = {0, 7 * 32, 8 * 32, (n / 32 - 1) * 32};
    for (const Setting &setting : kSettings) {
      for (const Lane &lane : kLanes) {
        for (uint32_t at : offsets) {
          std::memcpy(a.data(), content.data(), n);
          std::memcpy(b.data(), content.data(), n);
          std::memcpy(a.data() + at, &lane.first, 8);
          std::memcpy(b.data() + at, &lane.second, 8);
          LoadX87Environment(setting.control, setting.flags);
          const uint8_t differ = CompareScalar(a.data(), b.data(), n);
          const uint8_t differ_swapped = CompareScalar(b.data(), a.data(), n);
          std::memcpy(b.data() + at, &lane.first, 8);
          const uint8_t equal = CompareScalar(a.data(), b.data(), n);
          const X87Environment after = ReadX87Environment();
          LoadX87Environment(0x037F, 0);  // the test's own x87 code runs as usual
          const std::string where = std::string(setting.what) + ", " + lane.what +
                                    ", n=" + std::to_string(n) + " at " + std::to_string(at);
          EXPECT_EQ(differ, 0) << where;
          EXPECT_EQ(differ_swapped, 0) << where;
          EXPECT_EQ(equal, 1) << where;
          EXPECT_EQ(after.control, setting.control) << where;
          EXPECT_EQ(after.flags, setting.flags) << where;
          EXPECT_EQ(after.tag, 0xFFFF) << where;
          EXPECT_EQ(after.top, 0) << where;
        }
      }
      for (uint32_t at : {8u, 31u, n - 1}) {
        std::memcpy(a.data(), content.data(), n);
        std::memcpy(b.data(), content.data(), n);
        b.data()[at] ^= 0x80;
        LoadX87Environment(setting.control, setting.flags);
        const uint8_t differ = CompareScalar(a.data(), b.data(), n);
        const X87Environment after = ReadX87Environment();
        LoadX87Environment(0x037F, 0);
        EXPECT_EQ(differ, 0) << setting.what << ", n=" << n << " byte " << at;
        EXPECT_EQ(after.flags, setting.flags) << setting.what << ", n=" << n << " byte " << at;
      }
      ASSERT_TRUE(a.GuardsIntact() && b.GuardsIntact());
    }
  }
  EXPECT_EQ(SumEightOnesOnX87(), 8);
}

}  // namespace
}  // namespace quorlin_test
