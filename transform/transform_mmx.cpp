// MMX code is written as inline assembly: on x86-64 GCC carries the MMX
// intrinsics in XMM registers, and these variants must run on MMX registers
// in both builds. One assembly statement holds the whole block loop, so the
// broadcast value stays in MM1 from the first block to the last.
#include "transform/transform.h"
#include "transform/transform_vector.h"

namespace quorlin_transform {
namespace {

// EMMS once, after the last block and before the scalar tail.
// clang-format off
#define QUORLIN_BLOCKS_MMX(instruction)             \
  __asm__ volatile(                                 \
      "movq %[lanes], %%mm1\n"                      \
      "1:\n\t"                                      \
      "movq (%[s]), %%mm0\n\t"                      \
      instruction " %%mm1, %%mm0\n\t"               \
      "movq %%mm0, (%[d])\n\t"                      \
      "add $8, %[s]\n\t"                            \
      "add $8, %[d]\n\t"                            \
      "dec %[n]\n\t"                                \
      "jnz 1b\n\t"                                  \
      "emms"                                        \
      : [s] "+r"(s), [d] "+r"(d), [n] "+r"(blocks)  \
      : [lanes] "m"(*lanes)                         \
      : "mm0", "mm1", "cc", "memory")
// clang-format on

// The 64-bit lane add and subtract (paddq, psubq) on MMX registers came
// with SSE2: the Q routines' candidate rows ask for both.
template <Op op, typename T>
QUORLIN_STEP void BlocksMmx(const uint8_t *s, uint8_t *d, uint32_t blocks, T k) {
  uint64_t broadcast;
  const uint64_t *lanes = &broadcast;
  if constexpr (TakesIncrement(op)) {
    lanes = IncrementLanes<T>();
  } else if constexpr (sizeof(T) == 8) {
    broadcast = k;
  } else {
    broadcast = Replicate32<T>(k) * 0x0000000100000001u;
  }
  if constexpr (op == Op::kXor) {
    QUORLIN_BLOCKS_MMX("pxor");
  } else if constexpr (Adds(op) && sizeof(T) == 1) {
    QUORLIN_BLOCKS_MMX("paddb");
  } else if constexpr (Adds(op) && sizeof(T) == 2) {
    QUORLIN_BLOCKS_MMX("paddw");
  } else if constexpr (Adds(op) && sizeof(T) == 4) {
    QUORLIN_BLOCKS_MMX("paddd");
  } else if constexpr (Adds(op)) {
    QUORLIN_BLOCKS_MMX("paddq");
  } else if constexpr (sizeof(T) == 1) {
    QUORLIN_BLOCKS_MMX("psubb");
  } else if constexpr (sizeof(T) == 2) {
    QUORLIN_BLOCKS_MMX("psubw");
  } else if constexpr (sizeof(T) == 4) {
    QUORLIN_BLOCKS_MMX("psubd");
  } else {
    QUORLIN_BLOCKS_MMX("psubq");
  }
  static_assert(op == Op::kXor || Adds(op) || Subtracts(op), "no MMX routine for this operation");
}

}  // namespace
}  // namespace quorlin_transform

#define MMX(name, op, T) QUORLIN_VECTOR_ROUTINE(name, op, T, 8, BlocksMmx)

MMX(XorBMmx, kXor, uint8_t)
MMX(AddBMmx, kAdd, uint8_t)
MMX(SubBMmx, kSub, uint8_t)
MMX(IncBMmx, kInc, uint8_t)
MMX(DecBMmx, kDec, uint8_t)
MMX(XorWMmx, kXor, uint16_t)
MMX(AddWMmx, kAdd, uint16_t)
MMX(SubWMmx, kSub, uint16_t)
MMX(IncWMmx, kInc, uint16_t)
MMX(DecWMmx, kDec, uint16_t)
MMX(XorDMmx, kXor, uint32_t)
MMX(AddDMmx, kAdd, uint32_t)
MMX(SubDMmx, kSub, uint32_t)
MMX(IncDMmx, kInc, uint32_t)
MMX(DecDMmx, kDec, uint32_t)
MMX(XorQMmx, kXor, uint64_t)
MMX(AddQMmx, kAdd, uint64_t)
MMX(SubQMmx, kSub, uint64_t)
MMX(IncQMmx, kInc, uint64_t)
MMX(DecQMmx, kDec, uint64_t)
