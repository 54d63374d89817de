// String moves and stores: the x86 string instructions (`rep movs`, `rep
// stos`), whose start-up cost long runs repay and which are what the DLL
// reads and writes, and plain loops of the same order elsewhere. In every
// form the bytes go strictly upward, each word loaded before it is stored, so
// a destination below the source comes out right. The direction flag is
// clear on entry in both x86 calling conventions and is never set here.
//
// The plain loops are compiled with loop-pattern recognition off (see the
// sources lists), so that they stay loops: the library calls no memmove or
// memset of the C runtime, which the DLL does not link.
#ifndef QUORLIN_SCALAR_STRING_OPS_H
#define QUORLIN_SCALAR_STRING_OPS_H

#include <stdint.h>

#include "scalar/forms.h"

#define QUORLIN_STRING_INLINE inline __attribute__((always_inline))

// `words` machine words (4 bytes in the DLL, 8 natively) from s to d.
QUORLIN_STRING_INLINE void MoveWordsUpward(const uint8_t *s, uint8_t *d, uintptr_t words) {
#if QUORLIN_X86_64_FORMS
  __asm__ volatile("rep movsq" : "+S"(s), "+D"(d), "+c"(words) : : "memory");
#elif QUORLIN_I386_FORMS
  __asm__ volatile("rep movsl" : "+S"(s), "+D"(d), "+c"(words) : : "memory");
#else
  for (; words != 0; --words, s += sizeof(uintptr_t), d += sizeof(uintptr_t)) {
    uintptr_t word;
    __builtin_memcpy(&word, s, sizeof word);
    __builtin_memcpy(d, &word, sizeof word);
  }
#endif
}

// n bytes from s to d: 4-byte words, then the 0 to 3 bytes left.
QUORLIN_STRING_INLINE void MoveBytesUpward(const uint8_t *s, uint8_t *d, uint32_t n) {
  uintptr_t words = n / 4, bytes = n % 4;
#if QUORLIN_X86_FORMS
  __asm__ volatile("rep movsl" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
#else
  for (; words != 0; --words, s += 4, d += 4) {
    uint32_t word;
    __builtin_memcpy(&word, s, sizeof word);
    __builtin_memcpy(d, &word, sizeof word);
  }
  for (; bytes != 0; --bytes) *d++ = *s++;
#endif
}

// `count` 32-bit words of `value` from p.
QUORLIN_STRING_INLINE void StoreWords32(void *p, uint32_t value, uintptr_t count) {
#if QUORLIN_X86_FORMS
  __asm__ volatile("rep stosl" : "+D"(p), "+c"(count) : "a"(value) : "memory");
#else
  for (uint8_t *d = static_cast<uint8_t *>(p); count != 0; --count, d += 4) {
    __builtin_memcpy(d, &value, sizeof value);
  }
#endif
}

// n zero bytes from p: 4-byte words, then the 0 to 3 bytes left.
QUORLIN_STRING_INLINE void ZeroBytes(uint8_t *p, uint32_t n) {
  uintptr_t words = n / 4, bytes = n % 4;
#if QUORLIN_X86_FORMS
  __asm__ volatile("rep stosl" : "+D"(p), "+c"(words) : "a"(0) : "memory");
  __asm__ volatile("rep stosb" : "+D"(p), "+c"(bytes) : "a"(0) : "memory");
#else
  StoreWords32(p, 0, words);
  for (p += 4 * words; bytes != 0; --bytes) *p++ = 0;
#endif
}

#undef QUORLIN_STRING_INLINE

#endif
