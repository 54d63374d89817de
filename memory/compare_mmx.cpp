// MMX code is written as inline assembly: on x86-64 GCC carries the MMX
// intrinsics in XMM registers, and this variant must run on MMX registers in
// both builds.
#include "memory/compare.h"
#include "memory/compare_tail.h"

namespace {

// One 8-byte block: a packed 32-bit equality compare, narrowed to two 16-bit
// lanes so that both halves land in one general register.
inline bool BlockEqualMmx(const uint8_t *first, const uint8_t *second) {
  uint32_t halves;
  __asm__(
      "movq (%1), %%mm0\n\t"
      "movq (%2), %%mm1\n\t"
      "pcmpeqd %%mm1, %%mm0\n\t"
      "packssdw %%mm0, %%mm0\n\t"
      "movd %%mm0, %0"
      : "=r"(halves)
      : "r"(first), "r"(second), "m"(*(const uint8_t(*)[8])first), "m"(*(const uint8_t(*)[8])second)
      : "mm0", "mm1");
  return halves == 0xFFFFFFFFu;
}

inline void EmptyMmx() { __asm__ volatile("emms" ::: "memory"); }

}  // namespace

extern "C" uint8_t QUORLIN_REGCALL CompareMmx(const void *first, const void *second,
                                              uint32_t count) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  uint8_t equal = 0;
  if (count != 0) {
    const uint32_t blocks = count / 8;
    uint32_t block = 0;
    while (block < blocks && BlockEqualMmx(a + 8 * block, b + 8 * block)) ++block;
    if (block == blocks) {
      equal = CompareBytesBackward(a + 8 * blocks, b + 8 * blocks, count % 8);
    }
  }
  EmptyMmx();  // on every path, so the caller's x87 code works afterwards
  return equal;
}
