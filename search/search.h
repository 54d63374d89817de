/* Buffer search: the offset of the leftmost occurrence of a pattern, or -1.
 *
 * The scalar, MMX and SSE2 variants differ only in how they fill the skip
 * table. In the DLL it lives in the first 1024 bytes of the shared WorkArea,
 * so no two searches may run at once there; natively each call keeps it in
 * its own frame. The native build's SearchAvx2 needs no table. Lengths are
 * signed; pattern_length > buffer_length or
 * pattern_length < 0 gives -1 and writes nothing. An empty pattern gives 0,
 * reads nothing and leaves the table as it was. */
#ifndef QUORLIN_SEARCH_SEARCH_H
#define QUORLIN_SEARCH_SEARCH_H

#include <stdint.h>

#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t QUORLIN_STDCALL SearchScalar(const void *buffer, const void *pattern, int32_t buffer_length,
                                     int32_t pattern_length);
int32_t QUORLIN_STDCALL SearchMmx(const void *buffer, const void *pattern, int32_t buffer_length,
                                  int32_t pattern_length);
int32_t QUORLIN_STDCALL SearchSse2(const void *buffer, const void *pattern, int32_t buffer_length,
                                   int32_t pattern_length);
#if defined(__aarch64__)
/* AArch64 only: the first- and last-byte filter at 32 window starts per block. */
int32_t QUORLIN_STDCALL SearchNeon(const void *buffer, const void *pattern, int32_t buffer_length,
                                   int32_t pattern_length);
#endif
#if !defined(_WIN32)
int32_t QUORLIN_STDCALL SearchAvx2(const void *buffer, const void *pattern, int32_t buffer_length,
                                   int32_t pattern_length);
#endif

/* Function09's routine (search/position.cpp): the 1-based position of one
 * length-prefixed string in another, 0 when absent. */
int32_t QUORLIN_REGCALL StringPosition(const void *pattern, const void *string);

#ifdef __cplusplus
}
#endif

#endif
