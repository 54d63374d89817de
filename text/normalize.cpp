// The normaliser's decoding, walk and line table, shared by every variant;
// the variants differ only in the pieces they pass in.
#include "text/normalize.h"

#include "scalar/forms.h"
#include "scalar/string_ops.h"
#include "tandrel.h"
#include "text/copy.h"
#include "text/treatment_table.h"
#include "text/walk.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kLineFeed = 0x0A;

using quorlin_text::kTreatment;

using quorlin_walk::Walk;

// Fills the joined output and the line starts from the decoded text, a
// block at a time, and stops once the 499th line is complete; then the lines
// are copied out.
void SplitLines(Walk &w, uint8_t **lines, const uint8_t *text, uint32_t length,
                ClassifyRoutine classify) {
  w.line_starts[0] = 1;
  uint8_t chars[2 * kClassifyBlock] = {};
  for (uint32_t i = 0; i < length; i += kClassifyBlock) {
    uint32_t breaks;
    const uint32_t count = length - i >= kClassifyBlock
                               ? classify(text + i, chars, &breaks)
                               : ClassifyBytes(text + i, length - i, chars, &breaks);
    auto copy = [&chars](uint8_t *out, uint32_t from, uint32_t n, uint32_t room) {
      quorlin_walk::CopyCharacters(out, chars + from, n, room);
    };
    if (!quorlin_walk::Feed(w, count, breaks, copy)) break;
  }
  quorlin_walk::FinishLines(w, lines, kClassifyBlock);
}

#if QUORLIN_X86_64_FORMS
// Natively SSE2 is always there: 16 bytes that are all kept go in one step.
constexpr uint32_t kGroup = 16;

inline bool PlainGroup(const uint8_t *p, uint8_t *chars) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Signed compares: the bytes from 0x80 on count as negative, below 0x21.
  const __m128i printable =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  const __m128i dropped =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is('"'), is('\'')), _mm_or_si128(is('('), is(')'))),
                   _mm_or_si128(is('+'), is('`')));
  if (_mm_movemask_epi8(_mm_andnot_si128(dropped, printable)) != 0xFFFF) return false;
  const __m128i lower =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x60)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7B)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(chars),
                   _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
  return true;
}
#else
// Four bytes a word at a time, when all lie in 0x2C to 0x7E but for 0x60 (the
// kept bytes that need no look-up); a word with any other byte goes byte by
// byte. The tests are exact for the word as a whole.
constexpr uint32_t kGroup = 4;

inline bool PlainGroup(const uint8_t *p, uint8_t *chars) {
  constexpr uint32_t kOnes = 0x01010101u, kHigh = 0x80808080u;
  uint32_t x;
  __builtin_memcpy(&x, p, 4);
  const uint32_t grave = x ^ (0x60 * kOnes);
  const uint32_t outside =
      x | ((x - 0x2C * kOnes) & ~x) | (x + (0x7F - 0x7E) * kOnes) | ((grave - kOnes) & ~grave);
  if (outside & kHigh) return false;
  // With every byte below 0x80 no addition carries into the next byte: the
  // high bit tells which bytes are at least 0x61, and which at least 0x7B.
  const uint32_t lower = (x + (0x80 - 0x61) * kOnes) & ~(x + (0x80 - 0x7B) * kOnes) & kHigh;
  x -= lower >> 2;  // 0x20 in every lower-case letter
  __builtin_memcpy(chars, &x, 4);
  return true;
}
#endif

DecodedText Pass(const NormalizePieces *pieces, const uint8_t *source, uint8_t *destination,
                 uint32_t start, uint32_t n, const PercentSpots *look, PercentSpots *next) {
  return pieces->decode_pass != nullptr
             ? pieces->decode_pass(source, destination, start, n, look, next)
             : DecodePass(pieces->copy_to_percent, source, destination, start, n, look, next);
}

// The passes after the first. A pass after the first starts at the first
// escape the one before left and looks only where that one changed
// something; once no such escape is left, in particular once no "%" is, no
// further pass runs.
DecodedText LaterPasses(const NormalizePieces *pieces, uint8_t *work, DecodedText text,
                        PercentSpots *spots, uint32_t last) {
  while (spots[last].count != 0) {
    const PercentSpots *look = &spots[last];
    uint32_t from = look->at[0];
    if (look->overflow) {
      look = nullptr;  // too many to list: a whole pass from the first
    } else {
      from = FirstEscape(work, text.length, look);
      if (from == text.length) break;
    }
    text = Pass(pieces, work, work, from, text.length, look, &spots[last ^ 1]);
    last ^= 1;
  }
  return text;
}

// The passes after the first, as LaterPasses runs them, but leaving holes
// where their escapes' later bytes were: they touch only the bytes around
// the spots instead of moving the text down. Where the spots overflowed, or
// the holes could, the text is closed up first; a pass after overflowing
// spots is the variant's own. Out of line: only the variants that take it
// have its lists on their stack.
__attribute__((noinline)) DecodedText LaterPassesLeavingHoles(const NormalizePieces *pieces,
                                                              uint8_t *work, DecodedText text,
                                                              PercentSpots *spots, uint32_t last) {
  TextHoles holes;
  holes.count = 0;
  holes.lists = 0;
  while (spots[last].count != 0) {
    PercentSpots *look = &spots[last];
    if (look->overflow || holes.count + look->count > kMostHoles || holes.lists == kMostHoleLists) {
      text.length = CloseHoles(work, text.length, &holes, look);
    }
    if (look->overflow) {
      text = Pass(pieces, work, work, look->at[0], text.length, nullptr, &spots[last ^ 1]);
    } else {
      if (FirstEscapeAmongHoles(work, text.length, &holes, look) == text.length) break;
      text = DecodePassLeavingHoles(work, text.length, &holes, look, &spots[last ^ 1]);
    }
    last ^= 1;
  }
  return text;
}

}  // namespace

extern "C" uint32_t ClassifyBytes(const uint8_t *p, uint32_t n, uint8_t *chars, uint32_t *breaks) {
  uint32_t count = 0, feeds = 0, i = 0;
  while (i < n) {
    // count never passes i, so a whole group stored at chars + count fits.
    if (n - i >= kGroup && PlainGroup(p + i, chars + count)) {
      count += kGroup;
      i += kGroup;
      continue;
    }
    // Without branches: a dropped byte or a line feed is written too, and the
    // next kept character overwrites it.
    for (const uint32_t end = n - i < kGroup ? n : i + kGroup; i < end; ++i) {
      const uint8_t c = kTreatment[p[i]];
      chars[count] = c;
      feeds |= static_cast<uint32_t>(c == kLineFeed) << count;
      count += c > kLineFeed;
    }
  }
  *breaks = feeds;
  return count;
}

extern "C" uint32_t ClassifyBlockScalar(const uint8_t *p, uint8_t *chars, uint32_t *breaks) {
  return ClassifyBytes(p, kClassifyBlock, chars, breaks);
}

extern "C" uint32_t NormalizeWith(const NormalizePieces *pieces, uint8_t *output,
                                  const uint8_t *input, uint32_t *line_starts, uint8_t **lines,
                                  uint32_t *line_count, uint32_t *total, uint32_t input_length,
                                  uint32_t capacity) {
  if (capacity == 0) return 0;
  const uint32_t read = input_length < capacity ? input_length : capacity;  // input bytes used
  // Cleared first, unless nothing the call reads before the walk lies in
  // the output: then the walk clears only what it leaves past the text.
  const auto apart = [output, capacity](const void *p, uint64_t n) {
    return Apart(output, capacity, p, n);
  };
  const bool cleared = !pieces->walk_clears || !apart(input, read) ||
                       !apart(line_starts, kLineBuffers * sizeof *line_starts) ||
                       !apart(lines, kLineBuffers * sizeof *lines);
  if (cleared) pieces->zero_output(output, capacity);
  void *block;
  const uint32_t status = AllocateMemory(0, &block, capacity);
  // A failure leaves every buffer but the cleared output as it was.
  if (status != kTandrelOk) {
    if (!cleared) pieces->zero_output(output, capacity);
    return status;
  }
  uint8_t *work = static_cast<uint8_t *>(block);

  // Until a pass would decode nothing, so text escaped several times over
  // comes out plain. capacity bounds the first pass, and no pass lengthens
  // the text.
  PercentSpots spots[2];
  DecodedText text = Pass(pieces, input, work, 0, read, nullptr, &spots[0]);
  text = pieces->leave_holes ? LaterPassesLeavingHoles(pieces, work, text, spots, 0)
                             : LaterPasses(pieces, work, text, spots, 0);

  for (uint32_t j = 0; j < kLineBuffers; ++j) quorlin_walk::ClearFirstFour(lines[j]);
  Walk w = {output, capacity, line_starts, 0, 0, 0, cleared};
  if (pieces->split_lines != nullptr) {
    pieces->split_lines(&w, lines, work, text.length);
  } else {
    SplitLines(w, lines, work, text.length, pieces->classify_block);
  }

  // A line feed that began a line no character followed leaves that line
  // undelivered; the single line of a text with no character stays.
  uint32_t count = w.last_line + 1;
  if (count > 1 && w.line_chars == 0) --count;
  *line_count = count;
  *total = w.total;
  for (uint32_t j = count; j < kLineBuffers; ++j) {
    quorlin_walk::SetLength(lines[j], 0);
    line_starts[j] = 0;
  }
  line_starts[count] = w.total;
  if (w.total == 0)
    quorlin_walk::SetLength(lines[0], 0);  // so every line without characters reads 0

  return FreeMemory(0, block);
}

extern "C" void ZeroWordsThenBytes(uint8_t *p, uint32_t count) { ZeroBytes(p, count); }

namespace {
const NormalizePieces kScalarPieces = {
    ZeroWordsThenBytes, CopyToPercent, ClassifyBlockScalar, nullptr, nullptr, 0, 0};
}  // namespace

QUORLIN_NORMALIZER(NormalizeScalar, kScalarPieces)
