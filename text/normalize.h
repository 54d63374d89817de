/* The text normaliser behind Function02: percent-decoded, filtered and
 * upper-cased text, split into at most 499 lines of at most 255 characters.
 * Every variant runs the same decoding and walk; they differ only in the
 * small pieces they pass in: how they clear the output, copy text up to a "%" and sort a
 * block of bytes into kept characters and line feeds. */
#ifndef QUORLIN_TEXT_NORMALIZE_H
#define QUORLIN_TEXT_NORMALIZE_H

#include <stdint.h>

#include "quorlin.h"
#include "text/percent_decode.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kLineBuffers = 500,   /* line buffers and line-start entries the host provides */
  kMostLines = 499,     /* lines delivered at most; the 500th buffer only gets length 0 */
  kMostLineChars = 255, /* characters a line holds at most */
  kClassifyBlock = 32,  /* bytes a ClassifyRoutine sorts at once */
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
#if defined(__aarch64__)
/* AArch64 only: 32 bytes sorted at once by NEON table look-ups. */
uint32_t QUORLIN_STDCALL NormalizeNeon(uint8_t *output, const uint8_t *input, uint32_t *line_starts,
                                       uint8_t **lines, uint32_t *line_count, uint32_t *total,
                                       uint32_t input_length, uint32_t capacity);
#endif
#if !defined(_WIN32)
uint32_t QUORLIN_STDCALL NormalizeAvx2(uint8_t *output, const uint8_t *input, uint32_t *line_starts,
                                       uint8_t **lines, uint32_t *line_count, uint32_t *total,
                                       uint32_t input_length, uint32_t capacity);
uint32_t QUORLIN_STDCALL NormalizeAvx512Vbmi(uint8_t *output, const uint8_t *input,
                                             uint32_t *line_starts, uint8_t **lines,
                                             uint32_t *line_count, uint32_t *total,
                                             uint32_t input_length, uint32_t capacity);
#endif

/* What the variants share. */

/* Sets count bytes at p to 0 with 32-bit stores, then byte stores. */
void ZeroWordsThenBytes(uint8_t *p, uint32_t count);

typedef void (*ZeroOutput)(uint8_t *output, uint32_t capacity);

/*
 * Sorts the kClassifyBlock bytes at p: the characters a line keeps, lower case
 * made upper, go to chars in their order, and their number is returned; bit j
 * of *breaks is set when a line feed comes after the first j of them. (A line
 * feed is one of the block's bytes, so j stays below kClassifyBlock.)
 */
typedef uint32_t (*ClassifyRoutine)(const uint8_t *p, uint8_t *chars, uint32_t *breaks);

/* The same for any n up to kClassifyBlock bytes, a table look-up per byte. */
uint32_t ClassifyBytes(const uint8_t *p, uint32_t n, uint8_t *chars, uint32_t *breaks);
uint32_t ClassifyBlockScalar(const uint8_t *p, uint8_t *chars, uint32_t *breaks);

/* Where the walk is (text/walk.h). */
typedef struct NormalizeWalk NormalizeWalk;

/* The whole walk over the length decoded bytes at text: the joined output,
 * the line starts and the lines, as text/walk.h builds it. */
typedef void (*SplitLinesRoutine)(NormalizeWalk *walk, uint8_t **lines, const uint8_t *text,
                                  uint32_t length);

/* One pass of decoding, as DecodePass(copy_to_percent, source, destination,
 * start, n, spots, next) runs it: the same text, length and spots. */
typedef DecodedText (*DecodePassRoutine)(const uint8_t *source, uint8_t *destination,
                                         uint32_t start, uint32_t n, const PercentSpots *spots,
                                         PercentSpots *next);

typedef struct NormalizePieces {
  ZeroOutput zero_output;
  CopyToPercentRoutine copy_to_percent;
  ClassifyRoutine classify_block;
  /* Where not null, the walk of a variant's own, in place of the shared walk
   * over classify_block. */
  SplitLinesRoutine split_lines;
  /* Where not null, a variant's own passes of decoding, in place of
   * DecodePass over copy_to_percent. */
  DecodePassRoutine decode_pass;
  /* Whether the passes after the first leave holes in the text rather than
   * move it down (for a walk that drops 0 bytes as fast as any). */
  uint8_t leave_holes;
  /* Whether split_lines can clear the output past the text itself, so that
   * where the output lies apart from what the call reads the bytes the walk
   * fills are not cleared first. */
  uint8_t walk_clears;
} NormalizePieces;

/* The whole normaliser, built from a variant's pieces. */
uint32_t NormalizeWith(const NormalizePieces *pieces, uint8_t *output, const uint8_t *input,
                       uint32_t *line_starts, uint8_t **lines, uint32_t *line_count,
                       uint32_t *total, uint32_t input_length, uint32_t capacity);

/* Defines the normaliser `name` (the routines' signature above) as
 * NormalizeWith over `pieces`. */
#define QUORLIN_NORMALIZER(name, pieces)                                                  \
  extern "C" uint32_t QUORLIN_STDCALL name(                                               \
      uint8_t *output, const uint8_t *input, uint32_t *line_starts, uint8_t **lines,      \
      uint32_t *line_count, uint32_t *total, uint32_t input_length, uint32_t capacity) {  \
    return NormalizeWith(&(pieces), output, input, line_starts, lines, line_count, total, \
                         input_length, capacity);                                         \
  }

#ifdef __cplusplus
}
#endif

#endif
