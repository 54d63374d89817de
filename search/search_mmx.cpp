// MMX code is written as inline assembly: on x86-64 GCC carries the MMX
// intrinsics in XMM registers, and this variant must run on MMX registers in
// both builds.
#include "search/search.h"
#include "search/search_scan.h"

namespace {

// The value in both halves of MM0, then 128 eight-byte stores written out by
// the assembler. EMMS before the scan, so the caller finds the x87 unit free.
__attribute__((always_inline)) inline void FillMmx(int32_t *table, int32_t value) {
  __asm__ volatile(
      "movd %1, %%mm0\n\t"
      "punpckldq %%mm0, %%mm0\n\t"
      ".set .Lskip_offset, 0\n\t"
      ".rept 128\n\t"
      "movq %%mm0, .Lskip_offset(%0)\n\t"
      ".set .Lskip_offset, .Lskip_offset + 8\n\t"
      ".endr\n\t"
      "emms"
      :
      : "r"(table), "r"(value)
      : "mm0", "memory");
}

}  // namespace

extern "C" int32_t QUORLIN_STDCALL SearchMmx(const void *buffer, const void *pattern,
                                             int32_t buffer_length, int32_t pattern_length) {
  return SearchFilledBy(FillMmx, buffer, pattern, buffer_length, pattern_length);
}
