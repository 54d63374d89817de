// Everything the search variants share: the checks, the pattern's entries of
// the skip table and the scan. Each variant passes only its fill of the 256
// entries. Forced inline with internal linkage, so that no out-of-line copy
// compiled with a vector file's instruction set can serve the scalar variant.
#ifndef QUORLIN_SEARCH_SEARCH_SCAN_H
#define QUORLIN_SEARCH_SEARCH_SCAN_H

#include <stdint.h>

#include "frame/dispatch.h"

enum { kSkipEntries = 256 };

// Sets all kSkipEntries entries of the table to value.
typedef void (*SkipFill)(int32_t *table, int32_t value);

__attribute__((always_inline)) static inline int32_t SearchFilledBy(SkipFill fill,
                                                                    const void *buffer_start,
                                                                    const void *pattern_start,
                                                                    int32_t buffer_length,
                                                                    int32_t pattern_length) {
  // Signed, so that a negative buffer length fails as well; before any write.
  if (pattern_length > buffer_length || pattern_length < 0) return -1;
  if (pattern_length == 0) return 0;

  const uint8_t *buffer = static_cast<const uint8_t *>(buffer_start);
  const uint8_t *pattern = static_cast<const uint8_t *>(pattern_start);
  const uint32_t m = static_cast<uint32_t>(pattern_length);
  const uint32_t n = static_cast<uint32_t>(buffer_length);
#if defined(_WIN32)
  // The DLL's hosts find the last call's table in the WorkArea.
  int32_t *table = reinterpret_cast<int32_t *>(WorkArea);
#else
  // Natively the table is the call's own, so searches may run in parallel.
  // Aligned as the WorkArea is, for the SSE2 fill's aligned stores.
  alignas(16) int32_t own_table[kSkipEntries];
  int32_t *table = own_table;
#endif

  // The table is complete before the first buffer byte is read, so in the
  // DLL a buffer inside the WorkArea is scanned as it reads with the table in
  // place.
  fill(table, pattern_length);
  for (uint32_t i = 0; i < m; ++i) table[pattern[i]] = static_cast<int32_t>(m - 1 - i);

  // Window ends are indices, not addresses: an end below 2^31 plus a shift of
  // at most 2^31 - 1 cannot wrap, wherever the buffer lies.
  uint32_t p = m - 1;
  for (;;) {
    const int32_t shift = table[buffer[p]];
    if (shift != 0) {
      p += static_cast<uint32_t>(shift);
    } else {
      // A zero shift means buffer[p] is the pattern's last byte: compare the
      // bytes to its left only.
      const uint8_t *window = buffer + (p - (m - 1));
      uint32_t j = m - 1;
      while (j != 0 && pattern[j - 1] == window[j - 1]) --j;
      if (j == 0) return static_cast<int32_t>(p - (m - 1));
      // The last byte's own entry is 0, so the table knows no safe move
      // longer than one byte.
      ++p;
    }
    if (p >= n) return -1;
  }
}

#endif
