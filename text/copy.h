/* Copies for the normaliser's walk and decoding. Internal linkage: the
 * scalar walk and NormalizeAvx2 both include this, and a copy emitted out of
 * line in the AVX2 file (as an unoptimised build does) must not be the one
 * the linker keeps for the scalar routines. */
#ifndef QUORLIN_TEXT_COPY_H
#define QUORLIN_TEXT_COPY_H

#include <stdint.h>

#include "scalar/forms.h"
#include "scalar/string_ops.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// n bytes, from one to two words, as the word at each end.
template <typename Word>
static inline void CopyEnds(uint8_t *d, const uint8_t *s, uint32_t n) {
  Word head, tail;
  __builtin_memcpy(&head, s, sizeof head);
  __builtin_memcpy(&tail, s + n - sizeof tail, sizeof tail);
  __builtin_memcpy(d, &head, sizeof head);
  __builtin_memcpy(d + n - sizeof tail, &tail, sizeof tail);
}

// A copy of at most 32 bytes. The destination may overlap the source from
// below: every load of a step comes before its stores. The DLL's memcpy is a
// byte loop (it links no C runtime), so there, as in the plain form, it goes
// a word at a time; on x86-64 (SSE2) and AArch64 (NEON) two loads that may
// overlap each other cover any length.
static inline void CopyShort(uint8_t *d, const uint8_t *s, uint32_t n) {
#if !QUORLIN_X86_64_FORMS && !defined(__aarch64__)
  for (; n >= 4; n -= 4, d += 4, s += 4) {
    uint32_t w;
    __builtin_memcpy(&w, s, 4);
    __builtin_memcpy(d, &w, 4);
  }
  if (n & 2) {
    d[0] = s[0];
    d[1] = s[1];
    d += 2;
    s += 2;
  }
  if (n & 1) d[0] = s[0];
#else
  if (n >= 16) {
#if QUORLIN_X86_64_FORMS
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), head);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + n - 16), tail);
#else
    const uint8x16_t head = vld1q_u8(s), tail = vld1q_u8(s + n - 16);
    vst1q_u8(d, head);
    vst1q_u8(d + n - 16, tail);
#endif
  } else if (n >= 8) {
    CopyEnds<uint64_t>(d, s, n);
  } else if (n >= 4) {
    CopyEnds<uint32_t>(d, s, n);
  } else if (n != 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
#endif
}

// Whether the n bytes at a and the m bytes at b have none in common.
static inline bool Apart(const void *a, uint64_t n, const void *b, uint64_t m) {
  const uint64_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x + n <= y || y + m <= x;
}

// A forward copy, right for a destination at or below the source, as
// decoding in place needs.
static inline void CopyDown(uint8_t *d, const uint8_t *s, uint32_t n) {
#if QUORLIN_X86_64_FORMS || defined(__aarch64__)
  __builtin_memmove(d, s, n);
#else
  // The DLL links no C runtime: string moves there, a loop in the plain form.
  MoveBytesUpward(s, d, n);
#endif
}

#endif
