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
 *
 * Where callers trip:
 * - Function06 and Function07 take the source first and the destination
 *   second, the other way round from memmove and memcpy.
 * - Function04 calls two empty ranges (count 0) different: it returns 0.
 *   Function08 does the same for length 0 and for a mask that selects no
 *   byte.
 * - An empty pattern is found at offset 0 by Function01 (it returns 0),
 *   while Function09 calls it not found (it returns 0, the "none" position).
 * - Function02 cuts a text of more than 499 lines without saying so, and
 *   uses only the first capacity bytes of the input (see Function02).
 * - Function07 rotates by the operand's first byte mod 32 at every width,
 *   so an 8-byte element never rotates by 32 or more.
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
 * Buffer search. Returns the offset of the first byte of the leftmost
 * occurrence of the pattern's pattern_length bytes among the buffer's
 * buffer_length bytes, or -1 when there is none. Both lengths are signed:
 * pattern_length > buffer_length or pattern_length < 0 gives -1 at once. An
 * empty pattern (length 0, buffer_length >= 0) gives 0 and reads nothing.
 *
 * In the 32-bit Windows DLL it is not reentrant: every call with valid
 * lengths and a pattern of one byte or more rebuilds a skip table in one
 * scratch area shared by the whole process, and no lock guards it. Run at
 * most one Function01 call at a time there: a host that searches from several
 * threads serialises those calls itself, with a lock of its own. Natively
 * each call keeps whatever it needs in its own stack frame, and any number of
 * threads may search at once. The other exports keep no shared state on
 * either target.
 */
QUORLIN_API int32_t QUORLIN_STDCALL Function01(const void *buffer, const void *pattern,
                                               int32_t buffer_length, int32_t pattern_length);

/* Function02's limits: lines it delivers, characters in one line, and the
 * entries of its line-start table and line-buffer array, which the caller
 * provides in full on every call. */
#define QUORLIN_NORMALIZE_MAX_LINES 499
#define QUORLIN_NORMALIZE_MAX_LINE_LENGTH 255
#define QUORLIN_NORMALIZE_LINE_BUFFERS 500

/*
 * Text normaliser. Clears the capacity bytes of output, then decodes the
 * percent-escapes of the first capacity bytes of input ("%" and two hex
 * digits, "%u" and four) pass after pass until none is left, and splits the
 * result at line feeds into at most 499 lines of at most 255 characters:
 * white space, control bytes, bytes 0x7F and above and the characters
 * " ' ( ) + ` are dropped, a to z become A to Z, a line that would grow past
 * 255 characters goes on in the next one, and empty lines are not delivered.
 *
 * input_length is the number of bytes at input (no terminator is read);
 * only the first min(input_length, capacity) of them take part, the rest is
 * ignored without notice. capacity is the size of output and of the work
 * buffer.
 *
 * output receives all lines joined, *total their characters, *line_count the
 * lines (1 to 499; a text with no character gives one empty line). Entry k of
 * the 500 line_starts is the 1-based position of line k in output, entry
 * *line_count holds *total, the rest 0. lines holds 500 pointers, each to 255
 * bytes of text with a 32-bit length in the 4 bytes before it: a line gets
 * its characters and length, unused ones length 0 and first four bytes 0.
 *
 * The text is cut without notice where the 499th line is complete (a line
 * feed after it, or a 256th character for it): the rest is ignored, and the
 * result is the same as for the text up to there. A caller that must know
 * compares *line_count with QUORLIN_NORMALIZE_MAX_LINES.
 *
 * Takes one work buffer of capacity bytes from the host's memory library
 * (tandrel.h) and releases it as its last action. The result:
 * - capacity 0: 0, and nothing is written and the memory library is not
 *   called;
 * - AllocateMemory failed: its non-zero value, unchanged; only output has
 *   been cleared (line_starts, lines, *line_count and *total are untouched);
 * - otherwise: what FreeMemory returned (0 from this tree's memory library),
 *   with every output written. A non-zero value here means the buffer was
 *   not given back, while the lines are complete.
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

/*
 * Modular exponentiation on 8192-bit numbers: result = base^E mod modulus.
 * modulus, base and result are 256 little-endian 32-bit words (1024 bytes,
 * one little-endian integer). E is formed by bits 0 to bit_count - 1 of the
 * exponent array, bit k being bit k % 32 of 32-bit word k / 32; the caller
 * provides ceil(bit_count / 32) words; bits from bit_count up have no
 * effect. bit_count is at most 2^31.
 *
 * - Any base, at or above the modulus too, gives base^E mod modulus: the
 *   base is reduced before it is first squared.
 * - E = 0 (bit_count 0, or no set bit among the bits counted) gives 1,
 *   whatever the modulus, a modulus of 1 included.
 * - A zero modulus gives base^E mod 2^8192.
 *
 * The base is read once, first, by one call of Function06 (1024 bytes into
 * the routine's own storage), so the result may be the base's buffer; it must
 * not overlap the modulus or the exponent, which may overlap each other and
 * the base. The result buffer holds intermediate values until the call
 * returns. No heap, no shared state: calls on different threads run
 * independently. Stack use is under 15 KiB in the DLL; natively, where
 * processors with MULX and ADX run a routine of their own and those with
 * AVX-512 IFMA as well another, under 18 KiB, and under 25 KiB with IFMA and
 * on AArch64, whose routine keeps twice the powers for its window.
 * In the DLL, __stdcall with five arguments and no result.
 *
 * Not constant-time: the running time depends on the exponent's bits (their
 * count, the highest set bit, the pattern of set bits), on the modulus's
 * size and parity and on the values themselves. Do not use it with a secret
 * exponent (a private key, for one) where anyone can time the calls.
 */
QUORLIN_API void QUORLIN_STDCALL Function05(uint32_t bit_count, const uint32_t *modulus,
                                            const uint32_t *exponent, const uint32_t *base,
                                            uint32_t *result);

/*
 * Block move. Copies count bytes from source to destination; neither needs
 * any alignment. A count of 0 or of 2^31 or more, and source == destination,
 * write nothing. Only the destination range is written.
 *
 * Limit: the destination must not begin inside the source range, that is
 * source < destination < source + count must not hold. Every other pair of
 * ranges, disjoint or overlapping, is moved as through a separate buffer.
 * Callers may rely on that limit and no more across versions; this build
 * moves the excluded case correctly too, whichever routine it dispatches to.
 */
QUORLIN_API void QUORLIN_REGCALL Function06(const void *source, void *destination, uint32_t count);

/*
 * Masked compare. Byte i of the blocks is selected when bit i % 32 of mask
 * word i / 32 is set (bit i % 8 of mask byte i / 8). Returns 1 when some
 * position below length is selected and the blocks hold equal bytes at every
 * selected position, 0 otherwise; length 0 gives 0. Reads the selected bytes
 * alone and the mask in whole words, (length + 31) / 32 of them; bits at or
 * beyond length are ignored.
 */
QUORLIN_API uint32_t QUORLIN_STDCALL Function08(const void *first, const void *second,
                                                uint32_t length, const uint32_t *mask);

/*
 * String position, over length-prefixed strings: a pointer to the first
 * character, with the signed 32-bit length in the 4 bytes before it; a null
 * pointer is the empty string. Returns the 1-based position in string of the
 * leftmost occurrence of pattern, or 0 when there is none, when either is
 * null or when the pattern is empty (length 0 or less). Reads only the two
 * lengths and the characters within them; writes nothing, keeps no state, and
 * may be called from any number of threads at once.
 */
QUORLIN_API int32_t QUORLIN_REGCALL Function09(const void *pattern, const void *string);

/* Function07's selector: an element width in bytes in the low 16 bits, an
 * operation in the high 16. QUORLIN_SELECTOR(QUORLIN_U32, QUORLIN_ADD) adds
 * to 32-bit elements; any other width or operation makes Function07 do
 * nothing. */
enum QuorlinWidth { QUORLIN_U8 = 1, QUORLIN_U16 = 2, QUORLIN_U32 = 4, QUORLIN_U64 = 8 };
enum QuorlinOperation {
  QUORLIN_XOR = 1,
  QUORLIN_ADD = 2,
  QUORLIN_SUB = 3,
  QUORLIN_ROL = 4,
  QUORLIN_ROR = 5,
  QUORLIN_NEG = 6,
  QUORLIN_NOT = 7,
  QUORLIN_INC = 8,
  QUORLIN_DEC = 9
};
#define QUORLIN_SELECTOR(width, operation) \
  (((uint32_t)(operation) << 16) | ((uint32_t)(width)&0xFFFFu))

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
