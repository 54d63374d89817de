// MMX code is written as inline assembly: on x86-64 GCC carries the MMX
// intrinsics in XMM registers, and this variant must run on MMX registers in
// both builds.
#include "text/normalize.h"

namespace {

constexpr uint32_t kBlock = 64;

// Eight 8-byte stores of one zeroed register per block. One asm statement, so
// that the register stays zero from block to block.
void ZeroBlocksMmx(uint8_t *p, uint32_t blocks) {
  __asm__ volatile(
      "pxor %%mm0, %%mm0\n"
      "1:\n\t"
      "movq %%mm0, (%0)\n\t"
      "movq %%mm0, 8(%0)\n\t"
      "movq %%mm0, 16(%0)\n\t"
      "movq %%mm0, 24(%0)\n\t"
      "movq %%mm0, 32(%0)\n\t"
      "movq %%mm0, 40(%0)\n\t"
      "movq %%mm0, 48(%0)\n\t"
      "movq %%mm0, 56(%0)\n\t"
      "add $64, %0\n\t"
      "dec %1\n\t"
      "jnz 1b\n\t"
      "emms"  // so the caller's x87 code works afterwards
      : "+r"(p), "+r"(blocks)
      :
      : "mm0", "memory", "cc");
}

void ZeroOutputMmx(uint8_t *output, uint32_t capacity) {
  const uint32_t blocks = capacity / kBlock;
  if (blocks != 0) ZeroBlocksMmx(output, blocks);
  ZeroWordsThenBytes(output + blocks * kBlock, capacity % kBlock);
}

const NormalizePieces kMmxPieces = {
    ZeroOutputMmx, CopyToPercent, ClassifyBlockScalar, nullptr, nullptr, 0, 0};

}  // namespace

QUORLIN_NORMALIZER(NormalizeMmx, kMmxPieces)
