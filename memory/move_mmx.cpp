// MMX code is written as inline assembly: on x86-64 GCC carries the MMX
// intrinsics in XMM registers, and this variant must run on MMX registers in
// both builds. PREFETCH is the 3DNow! instruction, which processors with the
// PREFETCHW extension run as well.
#include "memory/move.h"
#include "memory/move_units.h"

namespace {

struct MmxUnit {
  using Unit = uint64_t;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) {
    uint64_t unit;
    __asm__ volatile("movq %1, %0" : "=y"(unit) : "m"(*reinterpret_cast<const uint8_t(*)[8]>(p)));
    return unit;
  }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) {
    __asm__ volatile("movq %1, %0" : "=m"(*reinterpret_cast<uint8_t(*)[8]>(p)) : "y"(unit));
  }
};

QUORLIN_ALWAYS_INLINE void PrefetchMmx(const uint8_t *p) {
  __asm__ volatile("prefetch %0" : : "m"(*p));
}

QUORLIN_ALWAYS_INLINE void EmptyMmx() { __asm__ volatile("emms" ::: "memory"); }

// steps blocks of 64 bytes. Three registers rotate so that each load runs
// up to two units ahead of its store; the source is prefetched 192 bytes
// ahead, after the first two lines were asked for before the loop.
QUORLIN_ALWAYS_INLINE void MoveStepsMmx(const uint8_t *&s, uint8_t *&d, uint32_t steps) {
  __asm__ volatile(
      "prefetch 64(%0)\n\t"
      "prefetch 128(%0)\n"
      "1:\n\t"
      "prefetch 192(%0)\n\t"
      "movq 0(%0), %%mm0\n\t"
      "movq 8(%0), %%mm1\n\t"
      "movq 16(%0), %%mm2\n\t"
      "movq %%mm0, 0(%1)\n\t"
      "movq 24(%0), %%mm0\n\t"
      "movq %%mm1, 8(%1)\n\t"
      "movq 32(%0), %%mm1\n\t"
      "movq %%mm2, 16(%1)\n\t"
      "movq 40(%0), %%mm2\n\t"
      "movq %%mm0, 24(%1)\n\t"
      "movq 48(%0), %%mm0\n\t"
      "movq %%mm1, 32(%1)\n\t"
      "movq 56(%0), %%mm1\n\t"
      "movq %%mm2, 40(%1)\n\t"
      "movq %%mm0, 48(%1)\n\t"
      "movq %%mm1, 56(%1)\n\t"
      "add $64, %0\n\t"
      "add $64, %1\n\t"
      "dec %2\n\t"
      "jnz 1b"
      : "+r"(s), "+r"(d), "+r"(steps)
      :
      : "mm0", "mm1", "mm2", "memory", "cc");
}

// Always upward, so correct wherever the destination lies except inside the
// source range: below it, each store lands on source bytes already loaded.
QUORLIN_ALWAYS_INLINE void MoveForwardMmx(const uint8_t *s, uint8_t *d, uint32_t count) {
  PrefetchMmx(s);
  uint32_t words = count / 4;
  if (words != 0) {
    // Aligns the destination to 8 only when it was 4 past a multiple of 8.
    if (reinterpret_cast<uintptr_t>(d) % 8 != 0) {
      MovePiece<uint32_t>(s, d);
      s += 4;
      d += 4;
      --words;
    }
    if (words / 16 != 0) MoveStepsMmx(s, d, words / 16);
    for (uint32_t units = (words % 16) / 2; units != 0; --units) {
      MmxUnit::Store(d, MmxUnit::Load(s));
      s += 8;
      d += 8;
    }
    if (words % 2 != 0) {
      MovePiece<uint32_t>(s, d);
      s += 4;
      d += 4;
    }
  }
  // The last count mod 4 bytes, ascending; no loop a compiler could turn into a call.
  const uint32_t tail = count % 4;
  if (tail > 0) d[0] = s[0];
  if (tail > 1) d[1] = s[1];
  if (tail > 2) d[2] = s[2];
}

}  // namespace

extern "C" void QUORLIN_REGCALL MoveMmx(const void *source, void *destination, uint32_t count) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (s == d || static_cast<int32_t>(count) < 0) return;
  if (s < d && d < s + count) {
    // An upward copy would read source bytes it has already overwritten.
    MoveUnits<MmxUnit>(s, d, count);
  } else {
    MoveForwardMmx(s, d, count);
  }
  EmptyMmx();  // so that the caller's x87 code finds an empty register stack
}
