// The normaliser's decoding, walk and line table, shared by every variant;
// the variants differ only in the ZeroOutput they pass in.
#include "text/normalize.h"

#include "tandrel.h"
#include "text/percent_decode.h"

namespace {

constexpr uint8_t kLineFeed = 0x0A;

// 0x21 to 0x7E but for six punctuation characters; control bytes, space and
// everything from 0x7F on are dropped.
inline bool Kept(uint8_t c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"':
    case '\'':
    case '(':
    case ')':
    case '+':
    case '`':
      return false;
    default:
      return true;
  }
}

inline uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

// A line buffer points at its text; the 32-bit length lies in the four bytes
// before it. The host gives no alignment, so both go through byte copies.
inline void SetLength(uint8_t *text, uint32_t length) {
  __builtin_memcpy(text - 4, &length, sizeof length);
}

inline void ClearFirstFour(uint8_t *text) { __builtin_memset(text, 0, 4); }

// Where the walk is: the host's buffers and the line being filled.
struct Walk {
  uint8_t *output;
  uint32_t *line_starts;
  uint8_t **lines;
  uint32_t last_line;   // index of the line being filled
  uint32_t line_chars;  // characters it holds
  uint32_t total;       // characters in the joined output
};

inline void StartLine(Walk &w) {
  ++w.last_line;
  w.line_chars = 0;
  w.line_starts[w.last_line] = w.total + 1;
}

inline void Store(Walk &w, uint8_t c) {
  uint8_t *text = w.lines[w.last_line];
  text[w.line_chars++] = c;
  SetLength(text, w.line_chars);
  w.output[w.total++] = c;
}

// Fills the joined output, the line buffers and the line starts from the
// decoded text, and stops once the 499th line is complete.
void SplitLines(Walk &w, const uint8_t *text, uint32_t length) {
  w.line_starts[0] = 1;
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (c == kLineFeed) {
      if (w.line_chars == 0) continue;  // no empty lines from leading or repeated feeds
      if (w.last_line == kMostLines - 1) return;
      StartLine(w);
      continue;
    }
    if (!Kept(c)) continue;
    if (w.line_chars == kMostLineChars) {  // a long line goes on in the next one
      if (w.last_line == kMostLines - 1) return;
      StartLine(w);
    }
    Store(w, Upper(c));
  }
}

}  // namespace

extern "C" uint32_t NormalizeWith(ZeroOutput zero_output, uint8_t *output, const uint8_t *input,
                                  uint32_t *line_starts, uint8_t **lines, uint32_t *line_count,
                                  uint32_t *total, uint32_t input_length, uint32_t capacity) {
  if (capacity == 0) return 0;
  zero_output(output, capacity);
  void *block;
  const uint32_t status = AllocateMemory(0, &block, capacity);
  // A failure leaves every buffer but the cleared output as it was.
  if (status != kTandrelOk) return status;
  uint8_t *work = static_cast<uint8_t *>(block);

  // Until a pass decodes nothing, so text escaped several times over comes
  // out plain. capacity bounds the first pass, and no pass lengthens the text.
  uint8_t decoded;
  uint32_t length = PercentDecode(input, work, input_length, capacity, &decoded);
  while (decoded) length = PercentDecode(work, work, length, capacity, &decoded);

  for (uint32_t j = 0; j < kLineBuffers; ++j) ClearFirstFour(lines[j]);
  Walk w = {output, line_starts, lines, 0, 0, 0};
  SplitLines(w, work, length);

  // A line feed that began a line no character followed leaves that line
  // undelivered; the single line of a text with no character stays.
  uint32_t count = w.last_line + 1;
  if (count > 1 && w.line_chars == 0) --count;
  *line_count = count;
  *total = w.total;
  for (uint32_t j = count; j < kLineBuffers; ++j) {
    SetLength(lines[j], 0);
    line_starts[j] = 0;
  }
  line_starts[count] = w.total;
  if (w.total == 0) SetLength(lines[0], 0);  // so every line without characters reads 0

  return FreeMemory(0, block);
}

extern "C" void ZeroWordsThenBytes(uint8_t *p, uint32_t count) {
  // String stores in assembly: as a loop, the compiler would make this a call
  // of memset, which the library does not link.
  uintptr_t words = count / 4, bytes = count % 4;
  __asm__ volatile("rep stosl" : "+D"(p), "+c"(words) : "a"(0) : "memory");
  __asm__ volatile("rep stosb" : "+D"(p), "+c"(bytes) : "a"(0) : "memory");
}

extern "C" uint32_t QUORLIN_STDCALL NormalizeScalar(uint8_t *output, const uint8_t *input,
                                                    uint32_t *line_starts, uint8_t **lines,
                                                    uint32_t *line_count, uint32_t *total,
                                                    uint32_t input_length, uint32_t capacity) {
  return NormalizeWith(ZeroWordsThenBytes, output, input, line_starts, lines, line_count, total,
                       input_length, capacity);
}
