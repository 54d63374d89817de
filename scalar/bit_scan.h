// The index of the lowest set bit of a word that is not zero.
//
// On x86 `rep bsf` runs as tzcnt where the processor has it and as bsf on
// older ones, the same for a non-zero operand. The compiler's own count adds
// an instruction to every call: a clearing xor before it (for a false
// dependency of tzcnt on its output) and, on x86-64, a sign extension after
// it; the loops that walk set bits are bound by the instructions they issue,
// so each one shows. Elsewhere the compiler's count is the right instruction.
#ifndef QUORLIN_SCALAR_BIT_SCAN_H
#define QUORLIN_SCALAR_BIT_SCAN_H

#include <stdint.h>

#include "scalar/forms.h"

inline __attribute__((always_inline)) uintptr_t LowestBitIndex(uint32_t bits) {
#if QUORLIN_X86_FORMS
  uintptr_t i;
  __asm__("rep bsf %1, %k0" : "=r"(i) : "r"(bits) : "cc");
  return i;
#else
  return static_cast<uintptr_t>(__builtin_ctz(bits));
#endif
}

#endif
