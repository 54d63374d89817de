// The DLL's x87 compare (an i386 form, scalar/forms.h; elsewhere the scalar
// compare keeps to general registers). Runs of 32-byte blocks with the x87
// unit taking a share of the loads, which the general registers alone leave
// as the limit: the first 8 bytes of every block are loaded as 64-bit
// integers (exact whatever the precision control) and |a - b| is added to a
// running sum on the x87 stack, while the other 24 bytes are compared as
// 32-bit words. A nonzero difference stays nonzero under every precision and
// rounding mode, and nonnegative terms never cancel, so the sum is zero
// exactly when those bytes are equal. The sum is tested every 8 blocks and
// once at the end.
//
// What the caller's x87 code can observe stays as it was: three registers are
// taken and freed again (the calling conventions leave all eight free on
// entry); a subtraction that rounds raises only the precision flag, which is
// cleared again when it was clear on entry; and when the caller has unmasked
// the precision exception (or left an exception pending), none of this runs,
// so nothing can trap.
//
// Internal linkage, as for the word pieces: only the scalar compare may keep
// these.
#ifndef QUORLIN_MEMORY_COMPARE_X87_H
#define QUORLIN_MEMORY_COMPARE_X87_H

#include <stdint.h>

#include "memory/compare_words.h"
#include "scalar/forms.h"

#if QUORLIN_I386_FORMS

namespace x87_compare {

constexpr uint16_t kPrecisionMask = 0x0020;  // control word: precision exception masked
constexpr uint16_t kPrecisionFlag = 0x0020;  // status word: a result was rounded
constexpr uint16_t kFlags = 0x00FF;          // status word: every exception and error flag
constexpr uint16_t kErrorSummary = 0x0080;   // status word: an unmasked exception is pending
constexpr uint16_t kZero = 0x4000;           // status word C3: FTST found zero

static inline uint16_t ControlWord() {
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

static inline uint16_t StatusWord() {
  uint16_t status;
  __asm__ volatile("fnstsw %0" : "=a"(status));
  return status;
}

// Takes back a precision flag this compare raised: at once when no flag was
// set on entry, otherwise through the environment, which keeps the others.
__attribute__((noinline, cold)) static inline void ClearOwnPrecisionFlag(uint16_t status_on_entry) {
  if ((status_on_entry & kFlags) == 0) {
    __asm__ volatile("fnclex");
    return;
  }
  uint16_t environment[14];
  __asm__ volatile("fnstenv %0" : "=m"(environment));
  environment[2] = static_cast<uint16_t>(environment[2] & ~kPrecisionFlag);
  __asm__ volatile("fldenv %0" : : "m"(environment));
}

// `blocks` >= 1 whole 32-byte blocks; true when all are equal. Leaves at the
// first block whose 24 word-compared bytes differ, or at the first test of
// the sum after one whose x87 bytes do.
static inline bool SumBlocksEqual(const uint8_t *a, const uint8_t *b, uint32_t blocks) {
  uint32_t zero, word;
  __asm__ volatile(
      "fldz\n"
      "1:\n\t"
      "fildll (%[a])\n\t"
      "fildll (%[b])\n\t"
      "fsubrp\n\t"
      "fabs\n\t"
      "faddp\n\t"
      "movl 8(%[a]), %[zero]\n\t"
      "xorl 8(%[b]), %[zero]\n\t"
      "movl 12(%[a]), %[word]\n\t"
      "xorl 12(%[b]), %[word]\n\t"
      "orl %[word], %[zero]\n\t"
      "movl 16(%[a]), %[word]\n\t"
      "xorl 16(%[b]), %[word]\n\t"
      "orl %[word], %[zero]\n\t"
      "movl 20(%[a]), %[word]\n\t"
      "xorl 20(%[b]), %[word]\n\t"
      "orl %[word], %[zero]\n\t"
      "movl 24(%[a]), %[word]\n\t"
      "xorl 24(%[b]), %[word]\n\t"
      "orl %[word], %[zero]\n\t"
      "movl 28(%[a]), %[word]\n\t"
      "xorl 28(%[b]), %[word]\n\t"
      "orl %[word], %[zero]\n\t"
      "addl $32, %[a]\n\t"
      "addl $32, %[b]\n\t"
      "testl %[zero], %[zero]\n\t"
      "jnz 3f\n\t"
      "decl %[blocks]\n\t"
      "jz 2f\n\t"
      "testl $7, %[blocks]\n\t"
      "jnz 1b\n\t"
      "ftst\n\t"
      "fnstsw %%ax\n\t"
      "testl %[kzero], %%eax\n\t"
      "jnz 1b\n"
      "3:\n\t"
      "fstp %%st(0)\n\t"
      "xorl %%eax, %%eax\n\t"
      "jmp 4f\n"
      "2:\n\t"
      "ftst\n\t"
      "fnstsw %%ax\n\t"
      "fstp %%st(0)\n\t"
      "andl %[kzero], %%eax\n"
      "4:\n"
      : [a] "+r"(a), [b] "+r"(b), [blocks] "+r"(blocks), [zero] "=&a"(zero), [word] "=&r"(word)
      : [kzero] "i"(kZero)
      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "cc", "memory");
  return zero != 0;
}

}  // namespace x87_compare

// From this many blocks on, setting up the sum pays for itself.
constexpr uint32_t kX87CompareFrom = 32;

// `blocks` >= 1 whole 32-byte blocks. False when the x87 unit may not be
// used: the caller unmasked the precision exception, so a rounding would
// trap, or left an unmasked exception pending, which our first x87
// instruction would raise. Otherwise *equal tells whether all are equal.
// Equal blocks give only zero differences, which round nothing, so only a
// difference can have raised the precision flag.
static inline bool X87BlocksEqual(const uint8_t *a, const uint8_t *b, uint32_t blocks,
                                  bool *equal) {
  using namespace x87_compare;
  if ((ControlWord() & kPrecisionMask) == 0) return false;
  const uint16_t status = StatusWord();
  if ((status & kErrorSummary) != 0) return false;
  *equal = SumBlocksEqual(a, b, blocks);
  if (!*equal && (StatusWord() & ~status & kPrecisionFlag) != 0) ClearOwnPrecisionFlag(status);
  return true;
}

// Whole 32-byte blocks from the start of each range, `blocks` of them (at
// least kX87CompareFrom); true when all are equal. Out of line, so short
// compares keep their short entry.
__attribute__((noinline)) static inline bool LongRunEqual(const uint8_t *a, const uint8_t *b,
                                                          uint32_t blocks) {
  bool equal;
  if (X87BlocksEqual(a, b, blocks, &equal)) return equal;
  for (uint32_t at = 0; at < 32 * blocks; at += 32) {
    if (Diff32Bytes(a, b, at) != 0) return false;
  }
  return true;
}

#endif

#endif
