// <immintrin.h> for the AVX-512 sources. GCC 12's AVX-512 headers start some
// intrinsics (broadcasts, rotates, masked loads) from an "undefined" register
// made by initialising a variable from itself, which its uninitialised-value
// warnings report at the header's line; those two warnings are held off for
// the header alone (Clang has no such warning).
#ifndef QUORLIN_ARCH_X86_AVX512_INTRINSICS_H
#define QUORLIN_ARCH_X86_AVX512_INTRINSICS_H

#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
