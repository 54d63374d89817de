#include "text/percent_decode.h"

#include "scalar/forms.h"
#include "text/copy.h"
#include "text/hex_table.h"

#if QUORLIN_X86_64_FORMS
#include <emmintrin.h>
#endif

namespace {

constexpr int kNotADigit = -1;
constexpr uint8_t kPercent = '%';
constexpr uint32_t kNone = ~0u;

// The bytes of a word that are 0, found without a branch: the high bit of
// each such byte is set, and possibly of bytes above the first such one, so
// the word is 0 only where no byte is and its lowest set bit marks the first.
template <typename Word>
constexpr Word ZeroByteMarks(Word x) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF, kHigh = kOnes * 0x80;
  return (x - kOnes) & ~x & kHigh;
}

// Range tests rather than a table: "a" to "f" fold onto "A" to "F" by
// clearing bit 5, which maps no byte outside those twelve into that range.
inline int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  const uint8_t upper = c & 0xDF;
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return kNotADigit;
}

// The byte that the two digits at p spell, or kNotADigit.
inline int HexByte(const uint8_t *p) {
  const int high = HexValue(p[0]), low = HexValue(p[1]);
  if (high == kNotADigit || low == kNotADigit) return kNotADigit;
  return 16 * high + low;
}

// The escape at p, with left bytes from p on: its decoded bytes in out and
// their number, or 0 when the "%" at p begins none.
inline uint32_t Escape(const uint8_t *p, uint32_t left, uint8_t *out) {
  if (left >= 6 && p[1] == 'u') {
    const int first = HexByte(p + 2), second = HexByte(p + 4);
    if (first == kNotADigit || second == kNotADigit) return 0;
    out[0] = static_cast<uint8_t>(first);
    out[1] = static_cast<uint8_t>(second);
    return 2;
  }
  if (left >= 3 && p[1] != 'u') {
    const int byte = HexByte(p + 1);
    if (byte == kNotADigit) return 0;
    out[0] = static_cast<uint8_t>(byte);
    return 1;
  }
  return 0;
}

// After an escape decoded to `count` bytes at output position out: a "%"
// that failed within the five bytes before it now has other bytes after it,
// and a decoded "%" is new. Windows only move forward, so the list stays in
// order by leaving out what it holds already.
void NoteSpots(const uint8_t *d, uint32_t out, uint32_t count, PercentSpots *next) {
  for (uint32_t p = out >= 5 ? out - 5 : 0; p < out + count; ++p) {
    if (d[p] == kPercent) AddSpot(p, next);
  }
}

// The output positions of the last five "%" that failed (or stood just
// before the pass's start), oldest first from `next`: where a pass that
// meets every "%" itself finds them without reading back what it wrote.
struct FailedPercents {
  uint32_t at[5] = {kNone, kNone, kNone, kNone, kNone};
  uint32_t next = 0;
  void Add(uint32_t p) {
    at[next] = p;
    next = next == 4 ? 0 : next + 1;
  }
};

void NoteSpots(const FailedPercents &failed, uint32_t out, const uint8_t *bytes, uint32_t count,
               PercentSpots *next) {
  // The failed positions grow from the oldest to the newest, so those within
  // five bytes before out are the newest few: counted from the newest back,
  // mostly none, then listed oldest first.
  uint32_t near = 0;
  for (uint32_t r = failed.next; near < 5; ++near) {
    r = r == 0 ? 4 : r - 1;
    const uint32_t p = failed.at[r];
    if (p == kNone || p + 5 < out) break;
  }
  for (uint32_t k = near, r = (failed.next + 5 - near) % 5; k != 0; --k, r = r == 4 ? 0 : r + 1) {
    AddSpot(failed.at[r], next);
  }
  for (uint32_t k = 0; k < count; ++k) {
    if (bytes[k] == kPercent) AddSpot(out + k, next);
  }
}

// The last of the count holes at `at` that starts at or before q, when it
// holds q; else null. Halving without a branch on the holes: which way each
// step goes is as good as random.
const TextHole *HoleHolding(const TextHole *at, uint32_t count, uint32_t q) {
  if (count == 0) return nullptr;
  const TextHole *base = at;
  for (uint32_t n = count; n > 1; n -= n / 2) {
    base = base[n / 2].from <= q ? base + n / 2 : base;
  }
  return base->from <= q && q < base->to ? base : nullptr;
}

// A text with holes as a pass reads it, the holes its pass makes
// included. Only a 0 byte can lie in a hole, so the lists are searched only
// for those.
struct HoleView {
  const uint8_t *text;
  uint32_t length;
  const TextHoles *holes;

  const TextHole *Holding(uint32_t q) const {
    if (text[q] != 0) return nullptr;
    // The list a pass is adding, whose last hole is mostly the one sought,
    // then the lists of the passes before.
    const uint32_t open = holes->lists != 0 ? holes->end[holes->lists - 1] : 0;
    if (holes->count != open) {
      const TextHole *h = &holes->at[holes->count - 1];
      if (h->from > q) h = HoleHolding(holes->at + open, holes->count - 1 - open, q);
      if (h != nullptr && h->from <= q && q < h->to) return h;
    }
    for (uint32_t k = 0, from = 0; k < holes->lists; from = holes->end[k++]) {
      const TextHole *h = HoleHolding(holes->at + from, holes->end[k] - from, q);
      if (h != nullptr) return h;
    }
    return nullptr;
  }
  // The place of the byte after the one at q, or length.
  uint32_t Next(uint32_t q) const {
    for (++q; q < length;) {
      const TextHole *h = Holding(q);
      if (h == nullptr) break;
      q = h->to;
    }
    return q;
  }
  // The place of the byte before the one at q, or kNone.
  uint32_t Previous(uint32_t q) const {
    while (q != 0) {
      const TextHole *h = Holding(--q);
      if (h == nullptr) return q;
      q = h->from;
    }
    return kNone;
  }
  // The escape whose "%" lies at p: its decoded bytes in out and their
  // number, or 0; place receives where its bytes lie.
  uint32_t EscapeAt(uint32_t p, uint8_t *out, uint32_t *place) const {
    uint8_t bytes[6];
    uint32_t left = 0;
    for (uint32_t q = p; left < 6 && q < length; q = Next(q)) {
      place[left] = q;
      bytes[left++] = text[q];
    }
    return Escape(bytes, left, out);
  }
};

// Whether the five bytes before p and the five after it lie in the length
// bytes of text and none of them is 0, so that none is in a hole.
inline bool NoZeroAround(const uint8_t *text, uint32_t length, uint32_t p) {
  if (p < 5 || length - p < 6) return false;
  uint64_t w;  // the bytes from p - 5 to p + 2
  uint32_t x;  // from p + 2 to p + 5
  __builtin_memcpy(&w, text + p - 5, 8);
  __builtin_memcpy(&x, text + p + 2, 4);
  return ZeroByteMarks(w) == 0 && ZeroByteMarks(x) == 0;
}

// The spot p of a pass leaving holes where no byte within five either way is
// 0, so that none is in a hole and the bytes lie as in a text without them
// (mostly so): the escape read and written without a branch on its bytes,
// and, where it decodes, its hole added and any set. Returns where the last
// escape decoded ends, p's if it was one, else past as it was.
inline uint32_t SpotWithoutHoles(uint8_t *text, uint32_t p, uint32_t past, TextHoles *holes,
                                 PercentSpots *next, uint8_t *any) {
  uint8_t *const s = text + p;
  uint64_t before;  // the bytes from p - 5 to p + 2, read before any is written
  __builtin_memcpy(&before, s - 5, 8);
  const bool percent_before =
      ZeroByteMarks((before ^ 0x2525252525252525u) | 0xFFFFFF0000000000u) != 0;
  const uint8_t *const hex = quorlin_text::kHexTable.value;
  const uint8_t v1 = hex[s[1]], v2 = hex[s[2]], v3 = hex[s[3]], v4 = hex[s[4]], v5 = hex[s[5]];
  const bool four = s[1] == 'u' && ((v2 | v3 | v4 | v5) & 0x80) == 0;
  const bool two = ((v1 | v2) & 0x80) == 0;  // "u" is no digit
  const bool decodes = four || two;
  // An escape that does not decode writes its bytes back as they were.
  const uint8_t first = !decodes ? s[0]
                        : four   ? static_cast<uint8_t>(v2 << 4 | v3)
                                 : static_cast<uint8_t>(v1 << 4 | v2);
  const uint8_t second = static_cast<uint8_t>(v4 << 4 | v5);
  uint32_t rest;  // the bytes from p + 2 to p + 5, of which two's hole takes the first
  __builtin_memcpy(&rest, s + 2, 4);
  rest = four ? 0 : two ? rest & 0xFFFFFF00u : rest;
  s[1] = four ? second : two ? 0 : s[1];
  s[0] = first;
  __builtin_memcpy(s + 2, &rest, 4);
  const uint32_t end = p + (four ? 6 : 3);
  holes->at[holes->count] = {p + 1 + four, end};  // room for a hole a spot
  holes->count += decodes;
  *any |= decodes;
  // As the pass that moves the text notes them: the "%" among the five bytes
  // before the escape's decoded bytes and among those bytes, which now lie
  // at p on. Whether there is any is tested for all of them at once; it is
  // rare.
  if (decodes && !next->overflow &&
      (percent_before || first == kPercent || (four && second == kPercent))) {
    NoteSpots(text, p, four ? 2 : 1, next);
  }
  return decodes ? end : past;
}

}  // namespace

extern "C" uint32_t FindPercent(const uint8_t *p, uint32_t n) {
  uint32_t i = 0;
#if QUORLIN_X86_64_FORMS
  // Natively SSE2 is always there: 16 bytes at a time, and the last 16 bytes
  // of the range once fewer remain, so nothing past it is read.
  const __m128i percent = _mm_set1_epi8(static_cast<char>(kPercent));
  if (n >= 16) {
    for (;; i += 16) {
      if (i > n - 16) i = n - 16;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
      const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, percent)));
      if (hits != 0) return i + static_cast<uint32_t>(__builtin_ctz(hits));
      if (i == n - 16) return n;
    }
  }
#else
  // Four bytes at a time: the bytes equal to "%" are those that the
  // exclusive or with four of them makes 0.
  for (; n - i >= 4; i += 4) {
    uint32_t w;
    __builtin_memcpy(&w, p + i, 4);
    const uint32_t hits = ZeroByteMarks(w ^ 0x25252525u);
    if (hits != 0) return i + static_cast<uint32_t>(__builtin_ctz(hits)) / 8;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == kPercent) return i;
  }
  return n;
}

extern "C" uint32_t CopyToPercent(const uint8_t *source, uint8_t *destination, uint32_t n) {
  const uint32_t at = FindPercent(source, n);
  if (destination != source) CopyDown(destination, source, at);
  return at;
}

extern "C" DecodedText DecodePass(CopyToPercentRoutine copy, const uint8_t *source,
                                  uint8_t *destination, uint32_t start, uint32_t n,
                                  const PercentSpots *spots, PercentSpots *next) {
  uint32_t i = start, out = start, spot = 0;
  uint8_t any = 0;
  next->count = 0;
  next->overflow = 0;
  FailedPercents failed;
  for (uint32_t p = start >= 5 ? start - 5 : 0; p < start; ++p) {
    if (destination[p] == kPercent) failed.Add(p);
  }
  // Every escape is read whole before its bytes are written, and the output
  // never gets ahead of the input, so destination may be source.
  for (;;) {
    uint32_t at;
    if (spots != nullptr) {
      while (spot < spots->count && spots->at[spot] < i) ++spot;  // inside an escape decoded
      at = spot < spots->count ? spots->at[spot] : n;
      if (source != destination || out != i) CopyDown(destination + out, source + i, at - i);
    } else {
      at = i + copy(source + i, destination + out, n - i);
    }
    out += at - i;
    i = at;
    if (i == n) break;
    uint8_t bytes[2];
    const uint32_t count = Escape(source + i, n - i, bytes);
    if (count == 0) {
      // The "%" of an escape that does not decode: what follows it is walked
      // as ordinary text.
      failed.Add(out);
      destination[out++] = kPercent;
      ++i;
      continue;
    }
    destination[out] = bytes[0];
    if (count == 2) destination[out + 1] = bytes[1];
    any = 1;
    i += count == 2 ? 6 : 3;
    if (next->overflow) {
      // The next pass reads everything from the first spot on.
    } else if (spots == nullptr) {
      NoteSpots(failed, out, bytes, count, next);  // this pass met every "%" itself
    } else {
      NoteSpots(destination, out, count, next);  // it stepped over some
    }
    out += count;
  }
  return {out, any};
}

extern "C" uint32_t FirstEscape(const uint8_t *text, uint32_t length, const PercentSpots *spots) {
  uint8_t bytes[2];
  for (uint32_t k = 0; k < spots->count; ++k) {
    const uint32_t p = spots->at[k];
    if (Escape(text + p, length - p, bytes) != 0) return p;
  }
  return length;
}

extern "C" uint32_t PercentDecode(const uint8_t *source, uint8_t *destination, uint32_t length,
                                  uint32_t limit, uint8_t *decoded) {
  PercentSpots next;
  const DecodedText text = DecodePass(CopyToPercent, source, destination, 0,
                                      length < limit ? length : limit, nullptr, &next);
  *decoded = text.decoded;
  return text.length;
}

extern "C" DecodedText DecodePassLeavingHoles(uint8_t *text, uint32_t length, TextHoles *holes,
                                              const PercentSpots *spots, PercentSpots *next) {
  next->count = 0;
  next->overflow = 0;
  const HoleView view = {text, length, holes};
  uint32_t past = 0;  // where the last escape decoded ends
  uint8_t any = 0;
  for (uint32_t k = 0; k < spots->count; ++k) {
    const uint32_t p = spots->at[k];
    if (p < past) continue;  // inside an escape decoded
    if (NoZeroAround(text, length, p)) {
      past = SpotWithoutHoles(text, p, past, holes, next, &any);
      continue;
    }
    uint8_t bytes[2];
    uint32_t place[6];
    const uint32_t count = view.EscapeAt(p, bytes, place);
    if (count == 0) continue;
    text[p] = bytes[0];
    if (count == 2) text[place[1]] = bytes[1];
    const uint32_t from = place[count - 1] + 1;
    past = place[count == 2 ? 5 : 2] + 1;
    __builtin_memset(text + from, 0, past - from);
    holes->at[holes->count++] = {from, past};
    any = 1;
    if (next->overflow) continue;
    // As the pass that moves the text notes them: the "%" among the five
    // bytes before the escape's decoded bytes and among those bytes.
    uint32_t before[5], n = 0;  // the nearest first
    for (uint32_t q = view.Previous(p); n < 5 && q != kNone; q = view.Previous(q)) before[n++] = q;
    while (n != 0) {
      --n;
      if (text[before[n]] == kPercent) AddSpot(before[n], next);
    }
    if (bytes[0] == kPercent) AddSpot(p, next);
    if (count == 2 && bytes[1] == kPercent) AddSpot(from - 1, next);
  }
  holes->end[holes->lists++] = holes->count;
  return {length, any};
}

extern "C" uint32_t FirstEscapeAmongHoles(const uint8_t *text, uint32_t length,
                                          const TextHoles *holes, const PercentSpots *spots) {
  const HoleView view = {text, length, holes};
  uint8_t bytes[2];
  uint32_t place[6];
  for (uint32_t k = 0; k < spots->count; ++k) {
    const uint32_t p = spots->at[k];
    const uint32_t count = NoZeroAround(text, length, p) ? Escape(text + p, length - p, bytes)
                                                         : view.EscapeAt(p, bytes, place);
    if (count != 0) return p;
  }
  return length;
}

extern "C" uint32_t CloseHoles(uint8_t *text, uint32_t length, TextHoles *holes,
                               PercentSpots *spots) {
  if (holes->count == 0) return length;
  // The passes' lists in one order, by insertion (the DLL links no C++
  // library; this runs only when the lists are full); holes that meet are
  // taken together.
  TextHole *const at = holes->at;
  for (uint32_t i = 1; i < holes->count; ++i) {
    const TextHole h = at[i];
    uint32_t j = i;
    for (; j != 0 && at[j - 1].from > h.from; --j) at[j] = at[j - 1];
    at[j] = h;
  }
  uint32_t out = at[0].from, gone = 0, k = 0;
  for (uint32_t h = 0; h < holes->count;) {
    uint32_t to = at[h].to;
    const uint32_t from = at[h].from;
    for (++h; h < holes->count && at[h].from <= to; ++h) {
      if (at[h].to > to) to = at[h].to;
    }
    // No spot lies in a hole: each is the place of a "%".
    for (; k < spots->count && spots->at[k] < from; ++k) spots->at[k] -= gone;
    gone += to - from;
    const uint32_t end = h < holes->count ? at[h].from : length;
    CopyDown(text + out, text + to, end - to);
    out += end - to;
  }
  for (; k < spots->count; ++k) spots->at[k] -= gone;
  holes->count = 0;
  holes->lists = 0;
  return out;
}
