/* One pass of percent-decoding, as the text normaliser runs it until a pass
 * decodes nothing. */
#ifndef QUORLIN_TEXT_PERCENT_DECODE_H
#define QUORLIN_TEXT_PERCENT_DECODE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Copies the first min(length, limit) bytes of source to destination,
 * replacing "%" and two hexadecimal digits by the byte they spell and "%u" and
 * four digits by two bytes. Returns the number of bytes written (never more
 * than it read) and sets *decoded to 1 when at least one escape was replaced,
 * else to 0. A decoded byte is not looked at again in the same pass.
 * destination may equal source.
 */
uint32_t PercentDecode(const uint8_t *source, uint8_t *destination, uint32_t length, uint32_t limit,
                       uint8_t *decoded);

/* The offset of the first "%" among the n bytes at p, or n when there is
 * none. Reads those n bytes and no others. Word at a time (natively 16 bytes
 * at a time). */
uint32_t FindPercent(const uint8_t *p, uint32_t n);

/* Copies the bytes before the first "%" among the n bytes at source to
 * destination and returns their number (n when there is no "%"). Reads only
 * those n bytes; destination is source (nothing to copy) or lies before it,
 * and may overlap it. */
typedef uint32_t (*CopyToPercentRoutine)(const uint8_t *source, uint8_t *destination, uint32_t n);

uint32_t CopyToPercent(const uint8_t *source, uint8_t *destination, uint32_t n);

enum { kMostSpots = 256 };

/* The positions, in increasing order, of the "%" bytes at which a next pass
 * could decode anything: every other "%" failed in this pass and sees the
 * same bytes after it as it will then. When more than kMostSpots arose, the
 * list holds the first of them and `overflow` is set. */
typedef struct PercentSpots {
  uint32_t count;
  uint8_t overflow;
  uint32_t at[kMostSpots];
} PercentSpots;

/* Adds p to the list unless it holds it already: positions come in order.
 * Internal linkage: the scalar pass and the AArch64 ones both use it. */
static inline void AddSpot(uint32_t p, PercentSpots *next) {
  if (next->count != 0 && p <= next->at[next->count - 1]) return;
  if (next->count == kMostSpots) {
    next->overflow = 1;
    return;
  }
  next->at[next->count++] = p;
}

typedef struct DecodedText {
  uint32_t length; /* bytes in the destination, those before `start` included */
  uint8_t decoded; /* whether this pass replaced an escape */
} DecodedText;

/*
 * The pass of PercentDecode over n source bytes. The first `start` bytes of
 * destination already hold text in which the pass would change nothing: they
 * are neither read from source nor written, and only source == destination
 * may have start above 0. With `spots`, the escapes are looked for only at
 * those positions (the list a pass before left, all of them below n), else at
 * every "%", each found (and the text before it copied) with copy. `next` receives the spots for
 * the next pass. The whole text, bytes before start included, lies at destination when the pass
 * returns.
 */
DecodedText DecodePass(CopyToPercentRoutine copy, const uint8_t *source, uint8_t *destination,
                       uint32_t start, uint32_t n, const PercentSpots *spots, PercentSpots *next);

/* The first of the spots at which an escape begins in the length bytes of
 * text, or length when there is none. */
uint32_t FirstEscape(const uint8_t *text, uint32_t length, const PercentSpots *spots);

/*
 * Ranges [from, to) of a text that passes after the first took out without
 * moving what follows them: their bytes are 0, which the normaliser's walk
 * drops as it drops any control byte, and decoding reads past them. Each
 * pass adds a list of its own, in order and apart from each other; a later
 * pass's hole may take in an earlier one.
 */
enum { kMostHoles = 512, kMostHoleLists = 8 };

typedef struct TextHole {
  uint32_t from, to;
} TextHole;

typedef struct TextHoles {
  uint32_t count;               /* holes in all */
  uint32_t lists;               /* passes that added a list */
  uint32_t end[kMostHoleLists]; /* where each pass's list ends in `at` */
  TextHole at[kMostHoles];
} TextHoles;

/*
 * A pass after the first, in place over the length bytes of text, which has
 * the holes `holes`: the escapes looked for at the spots a pass before left
 * (a list that did not overflow). An escape's decoded bytes take the places
 * of its first bytes and the rest of it becomes a hole, so nothing else
 * moves. The pass adds its list of holes, for which holes needs room for one
 * more list and spots->count more holes. next and the result are what
 * DecodePass gives for the text without its holes, with every position
 * counted in the text as it lies (its holes included), and the length
 * unchanged.
 */
DecodedText DecodePassLeavingHoles(uint8_t *text, uint32_t length, TextHoles *holes,
                                   const PercentSpots *spots, PercentSpots *next);

/* FirstEscape for a text with holes. */
uint32_t FirstEscapeAmongHoles(const uint8_t *text, uint32_t length, const TextHoles *holes,
                               const PercentSpots *spots);

/* Moves the text down over its holes, which leaves none, and the spots with
 * it; returns the text's new length. */
uint32_t CloseHoles(uint8_t *text, uint32_t length, TextHoles *holes, PercentSpots *spots);

#ifdef __cplusplus
}
#endif

#endif
