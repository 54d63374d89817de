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

#ifdef __cplusplus
}
#endif

#endif
