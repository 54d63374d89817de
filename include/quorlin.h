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
 * Two-lane CRC-32 (MSB-first, polynomial 0x04C11DB7, no inversion). Runs one
 * lane over the bytes at even offsets and the odd last byte, one over the
 * bytes at odd offsets, both from *running, and stores their XOR in *running.
 * Count 0 reads and writes nothing. Two calls over pieces of a text do not
 * give the result of one over the whole.
 */
QUORLIN_API void QUORLIN_REGCALL Function03(uint32_t *running, const void *data, uint32_t count);

/*
 * Block compare. Returns 1 when count >= 1 and the two ranges hold the same
 * count bytes, 0 otherwise (count 0 gives 0). Reads exactly count bytes of
 * each range; the ranges may overlap. In the DLL only AL carries the result.
 */
QUORLIN_API uint8_t QUORLIN_REGCALL Function04(const void *first, const void *second,
                                               uint32_t count);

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
