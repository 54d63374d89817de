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
 * Text normaliser. Clears the capacity bytes of output, then decodes the
 * percent-escapes of the first capacity bytes of input ("%" and two hex
 * digits, "%u" and four) pass after pass until none is left, and splits the
 * result at line feeds into at most 499 lines of at most 255 characters:
 * white space, control bytes, bytes 0x7F and above and the characters
 * " ' ( ) + ` are dropped, a to z become A to Z, a line that would grow past
 * 255 characters goes on in the next one, and empty lines are not delivered.
 *
 * output receives all lines joined, *total their characters, *line_count the
 * lines (1 to 499; a text with no character gives one empty line). Entry k of
 * the 500 line_starts is the 1-based position of line k in output, entry
 * *line_count holds *total, the rest 0. lines holds 500 pointers, each to 255
 * bytes of text with a 32-bit length in the 4 bytes before it: a line gets
 * its characters and length, unused ones length 0 and first four bytes 0.
 *
 * Takes one work buffer of capacity bytes from the host's memory library
 * (tandrel.h) and releases it as its last action, returning FreeMemory's
 * result; when AllocateMemory fails, returns its value and has written
 * nothing but the cleared output. Capacity 0 touches nothing and returns 0.
 */
QUORLIN_API uint32_t QUORLIN_STDCALL Function02(uint8_t *output, const uint8_t *input,
                                                uint32_t *line_starts, uint8_t **lines,
                                                uint32_t *line_count, uint32_t *total,
                                                uint32_t input_length, uint32_t capacity);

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
