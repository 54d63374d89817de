/*
 * Quorlin: fast low-level routines over raw memory.
 *
 * Nine exports, Function01 to Function09. Most have scalar, MMX and SSE2
 * implementations; the library picks one per routine when it is loaded and
 * reaches it through one table of routine pointers, so a call costs one
 * indirect jump.
 *
 * Native builds use the platform's ordinary C calling convention. In the
 * 32-bit Windows DLL, Function03, Function04, Function06 and Function09 take
 * their arguments in EAX, EDX and ECX (GCC's regparm(3)), the others are
 * __stdcall; the macros below declare them so for GCC and Clang hosts.
 */
#ifndef QUORLIN_H
#define QUORLIN_H

#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
#define QUORLIN_REGCALL __attribute__((regparm(3)))
#define QUORLIN_STDCALL __attribute__((stdcall))
#if defined(QUORLIN_BUILDING)
#define QUORLIN_API
#else
#define QUORLIN_API __declspec(dllimport)
#endif
#else
#define QUORLIN_REGCALL
#define QUORLIN_STDCALL
#define QUORLIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Block compare. Returns 1 when count >= 1 and the two ranges hold the same
 * count bytes, 0 otherwise (count 0 gives 0). Reads exactly count bytes of
 * each range; the ranges may overlap. In the DLL only AL carries the result.
 */
QUORLIN_API uint8_t QUORLIN_REGCALL Function04(const void *first, const void *second,
                                               uint32_t count);

/*
 * Keyed transform. selector holds the element width w in bits 0-15 (1, 2, 4
 * or 8 bytes) and the operation in bits 16-31: 1 XOR, 2 ADD, 3 SUB, 4 ROL,
 * 5 ROR, 6 NEG, 7 NOT, 8 INC, 9 DEC. Applies the operation to each of the
 * count / w little-endian elements of source, modulo 2^(8w), and stores the
 * results at the same offsets of destination, which may equal source; the
 * count % w bytes behind the last element are not touched. XOR, ADD and SUB
 * read the operand's first w bytes; ROL and ROR rotate by its first byte
 * mod 32 (also for 8-byte elements); the others do not read it. Any other
 * selector returns at once, reading and writing nothing.
 */
QUORLIN_API void QUORLIN_STDCALL Function07(const void *source, void *destination, uint32_t count,
                                            const void *operand, uint32_t selector);

#if !defined(_WIN32)
/*
 * The entry routine. The library's load-time constructor calls it with
 * reason 1; it returns 1 (TRUE) for every reason and does work only for the
 * first call with reason 1 in a process. (In the DLL the Windows loader calls
 * it as the DLL entry point; it is not exported there.)
 */
QUORLIN_API int32_t LibraryAttach(void *module, uint32_t reason, void *reserved);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUORLIN_H */
