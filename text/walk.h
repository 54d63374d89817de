/* The normaliser's walk: the joined output and the line starts filled from
 * sorted blocks of characters, then the lines copied out. Internal linkage:
 * the shared walk (text/normalize.cpp) and NormalizeAvx512Vbmi, which inlines
 * its own sort step and copies into it, each build their own copy, compiled
 * with their own instruction sets. */
#ifndef QUORLIN_TEXT_WALK_H
#define QUORLIN_TEXT_WALK_H

#include <stdint.h>

#include "text/copy.h"
#include "text/normalize.h"

// Where the walk is: the host's buffers and the line being filled. The walk
// writes the joined output and the line starts; the lines are copied out of
// the output once it is done.
struct NormalizeWalk {
  uint8_t *output;
  uint32_t capacity;
  uint32_t *line_starts;
  uint32_t last_line;   // index of the line being filled
  uint32_t line_chars;  // characters it holds
  uint32_t total;       // characters in the joined output
  uint8_t cleared;      // whether the output was cleared before the walk, else the walk's to clear
};

namespace quorlin_walk {
namespace {

using Walk = NormalizeWalk;

// A line buffer points at its text; the 32-bit length lies in the four bytes
// before it. The host gives no alignment, so both go through byte copies.
inline void SetLength(uint8_t *text, uint32_t length) {
  __builtin_memcpy(text - 4, &length, sizeof length);
}

inline void ClearFirstFour(uint8_t *text) { __builtin_memset(text, 0, 4); }

inline void StartLine(Walk &w) {
  ++w.last_line;
  w.line_chars = 0;
  w.line_starts[w.last_line] = w.total + 1;
}

// A line feed; false when it completes the 499th line and so ends the walk.
inline bool LineFeed(Walk &w) {
  if (w.line_chars == 0) return true;  // no empty lines from leading or repeated feeds
  if (w.last_line == kMostLines - 1) return false;
  StartLine(w);
  return true;
}

// The shared walk's copy of n characters (at most kClassifyBlock) to the
// output at out, which has room for `room` bytes; chars has kClassifyBlock
// bytes readable past any of them. Natively, where the output has room, a
// whole block: the bytes past n are written over by the characters that
// follow, or cleared at the end.
inline void CopyCharacters(uint8_t *out, const uint8_t *chars, uint32_t n, uint32_t room) {
#if QUORLIN_X86_64_FORMS || defined(__aarch64__)
  CopyShort(out, chars, room >= kClassifyBlock ? uint32_t{kClassifyBlock} : n);
#else
  (void)room;
  CopyShort(out, chars, n);
#endif
}

// The n sorted characters from index `from` of a block on, given to
// copy(out, from, n, room) a line's share at a time (copy knows where the
// block's characters are); a long line goes on in the next one. False when a
// character finds the 499th line full, which ends the walk without it.
template <typename Copy>
inline bool Append(Walk &w, uint32_t from, uint32_t n, Copy copy) {
  while (n != 0) {
    if (w.line_chars == kMostLineChars) {
      if (w.last_line == kMostLines - 1) return false;
      StartLine(w);
    }
    uint32_t take = kMostLineChars - w.line_chars;
    if (take > n) take = n;
    copy(w.output + w.total, from, take, w.capacity - w.total);
    w.line_chars += take;
    w.total += take;
    from += take;
    n -= take;
  }
  return true;
}

// One sorted block: its characters, with the line feeds where they fell.
template <typename Breaks, typename Copy>
inline bool Feed(Walk &w, uint32_t count, Breaks breaks, Copy copy) {
  uint32_t from = 0;
  while (breaks != 0) {
    const auto at =
        static_cast<uint32_t>(sizeof breaks == 8 ? __builtin_ctzll(breaks)
                                                 : __builtin_ctz(static_cast<uint32_t>(breaks)));
    breaks &= breaks - 1;
    if (!Append(w, from, at - from, copy) || !LineFeed(w)) return false;
    from = at;
  }
  return Append(w, from, count - from, copy);
}

// Each line that got characters copied from the output into its buffer,
// with its length: a line whose buffer lies clear of its text in the output
// (as the host's buffers do) through copy_apart(d, s, n), a variant's wide
// copy, any other through CopyDown. Clearing the bytes past the total is
// the caller's.
template <typename CopyApart>
inline void CopyLinesOut(const Walk &w, uint8_t **lines, CopyApart copy_apart) {
  uint32_t from = w.line_starts[0] - 1;
  for (uint32_t j = 0; j <= w.last_line; ++j) {
    const uint32_t to = j < w.last_line ? w.line_starts[j + 1] - 1 : w.total;
    const uint32_t n = to - from;
    if (n != 0) {  // else the line a last line feed began, undelivered
      uint8_t *const d = lines[j];
      const uint8_t *const s = w.output + from;
      if (Apart(d, n, s, n)) {
        copy_apart(d, s, n);
      } else {
        CopyDown(d, s, n);
      }
      SetLength(d, n);
    }
    from = to;
  }
}

// Once the shared walk stops: the bytes a whole-block copy may have left
// past the total are cleared (up to `past` of them), and the lines copied
// out.
inline void FinishLines(Walk &w, uint8_t **lines, uint32_t past) {
  const uint32_t rest = w.capacity - w.total;
  ZeroWordsThenBytes(w.output + w.total, rest < past ? rest : past);
  CopyLinesOut(w, lines, CopyDown);
}

}  // namespace
}  // namespace quorlin_walk

#endif
