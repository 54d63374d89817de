/* The text normaliser behind Function02: percent-decoded, filtered and
 * upper-cased text, split into at most 499 lines of at most 255 characters.
 * The three variants differ only in how they clear the output first. */
#ifndef QUORLIN_TEXT_NORMALIZE_H
#define QUORLIN_TEXT_NORMALIZE_H

#include <stdint.h>

#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kLineBuffers = 500,   /* line buffers and line-start entries the host provides */
  kMostLines = 499,     /* lines delivered at most; the 500th buffer only gets length 0 */
  kMostLineChars = 255, /* characters a line holds at most */
};

uint32_t QUORLIN_STDCALL NormalizeScalar(uint8_t *output, const uint8_t *input,
                                         uint32_t *line_starts, uint8_t **lines,
                                         uint32_t *line_count, uint32_t *total,
                                         uint32_t input_length, uint32_t capacity);
uint32_t QUORLIN_STDCALL NormalizeMmx(uint8_t *output, const uint8_t *input, uint32_t *line_starts,
                                      uint8_t **lines, uint32_t *line_count, uint32_t *total,
                                      uint32_t input_length, uint32_t capacity);
uint32_t QUORLIN_STDCALL NormalizeSse2(uint8_t *output, const uint8_t *input, uint32_t *line_starts,
                                       uint8_t **lines, uint32_t *line_count, uint32_t *total,
                                       uint32_t input_length, uint32_t capacity);

/* What the variants share. */

/* Sets count bytes at p to 0 with 32-bit stores, then byte stores. */
void ZeroWordsThenBytes(uint8_t *p, uint32_t count);

typedef void (*ZeroOutput)(uint8_t *output, uint32_t capacity);

/* The whole normaliser, clearing the output with zero_output. */
uint32_t NormalizeWith(ZeroOutput zero_output, uint8_t *output, const uint8_t *input,
                       uint32_t *line_starts, uint8_t **lines, uint32_t *line_count,
                       uint32_t *total, uint32_t input_length, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
