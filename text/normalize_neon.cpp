// The normaliser on AArch64 with 32 bytes sorted, and searched for "%", at
// once: kept characters by two TBL look-ups on each byte's nibbles, line
// feeds by a compare, the kept bytes of each 8-byte group packed together by
// one more TBL. NEON has no gather of sign bits, so the per-byte results
// become bit masks by weighting each byte with its bit within 8 and adding
// neighbours (ADDP); the kept and the line-feed masks share those adds.
#if defined(__aarch64__)
#include <arm_neon.h>

#include "text/copy.h"
#include "text/hex_table.h"
#include "text/normalize.h"
#include "text/pack_table.h"
#include "text/walk.h"

namespace {

// Bit i of each byte group's sum: byte i of the group.
inline uint8x16_t Weights() {
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  return weights;
}

// A compare result's 16 bytes narrowed to 4 bits each of one word, and the
// offset of its first set byte, or 16 when there is none.
inline uint64_t Nibbles(uint8x16_t hits) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hits), 4)), 0);
}

inline uint32_t FirstSet(uint8x16_t hits) {
  const uint64_t nibbles = Nibbles(hits);
  return nibbles == 0 ? 16 : static_cast<uint32_t>(__builtin_ctzll(nibbles)) / 4;
}

uint32_t FindPercentNeon(const uint8_t *p, uint32_t n) {
  if (n < 16) return FindPercent(p, n);
  const uint8x16_t percent = vdupq_n_u8('%');
  // The last block ends at the range's end, overlapping the one before, so
  // nothing past the range is read.
  for (uint32_t i = 0;; i += 16) {
    if (i > n - 16) i = n - 16;
    const uint32_t at = FirstSet(vceqq_u8(vld1q_u8(p + i), percent));
    if (at != 16) return i + at;
    if (i == n - 16) return n;
  }
}

// 16 bytes at a time: a block without "%" is stored whole (loaded before it
// is stored, so a destination below the source may overlap it), the one with
// its first "%" up to that byte; fewer than 16 left go the scalar way.
uint32_t CopyToPercentNeon(const uint8_t *source, uint8_t *destination, uint32_t n) {
  if (destination == source) return FindPercentNeon(source, n);
  const uint8x16_t percent = vdupq_n_u8('%');
  uint32_t i = 0;
  for (; n - i >= 16; i += 16) {
    const uint8x16_t v = vld1q_u8(source + i);
    const uint32_t at = FirstSet(vceqq_u8(v, percent));
    if (at != 16) {
      CopyShort(destination + i, source + i, at);
      return i + at;
    }
    vst1q_u8(destination + i, v);
  }
  return i + CopyToPercent(source + i, destination + i, n - i);
}

using quorlin_text::kHexTable;

// The escape at s, with left bytes from s on, as DecodePass reads it: "%"
// and two digits, or "%u" and four. Its bytes go to d (which may be s, or
// lie below it: every digit is read before a byte is written) and their
// number is returned, 0 when the "%" begins none.
inline uint32_t DecodeEscape(const uint8_t *s, uint32_t left, uint8_t *d) {
  if (left < 3) return 0;
  if (s[1] != 'u') {
    const uint32_t high = kHexTable.value[s[1]], low = kHexTable.value[s[2]];
    if ((high | low) & 0x80) return 0;
    d[0] = static_cast<uint8_t>(high << 4 | low);
    return 1;
  }
  if (left < 6) return 0;
  const uint32_t a = kHexTable.value[s[2]], b = kHexTable.value[s[3]], c = kHexTable.value[s[4]],
                 e = kHexTable.value[s[5]];
  if ((a | b | c | e) & 0x80) return 0;
  d[0] = static_cast<uint8_t>(a << 4 | b);
  d[1] = static_cast<uint8_t>(c << 4 | e);
  return 2;
}

// After an escape decoded to `count` bytes at output position out: the "%"
// among the five bytes before it (failed ones, or decoded ones listed
// already) and among the decoded bytes are where the next pass looks.
// From the sixth output byte on, one word holds those 5 + count bytes (the
// byte past them, which lies below the end of the escape just read, masked
// off) and its "%" bytes are found exactly, without a loop over the bytes.
inline void NoteSpots(const uint8_t *d, uint32_t out, uint32_t count, PercentSpots *next) {
  if (out < 5) {
    for (uint32_t p = 0; p < out + count; ++p) {
      if (d[p] == '%') AddSpot(p, next);
    }
    return;
  }
  constexpr uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F * kOnes;
  uint64_t x;
  __builtin_memcpy(&x, d + out - 5, 8);
  x = (x ^ ('%' * kOnes)) | (count == 2 ? 0xFF00000000000000u : 0xFFFF000000000000u);
  // The high bit of each byte that is 0, that is, was "%".
  for (uint64_t hits = ~(((x & kLow7) + kLow7) | x) & (0x80 * kOnes); hits != 0; hits &= hits - 1) {
    AddSpot(out - 5 + static_cast<uint32_t>(__builtin_ctzll(hits)) / 8, next);
  }
}

// The first pass of decoding with the text between escapes copied 32 bytes
// at a time. A block is stored whole before it is searched: the bytes past
// its first "%" are written over by the output that follows (or lie past its
// end), and no store reaches past the bytes read so far, as the output never
// gets ahead of the input. Fewer than 16 bytes left go byte by byte, so
// nothing past the n bytes of source is read. Mostly an escape has no "%"
// near it: `quiet` is the first output position with none among the five
// bytes before it, and only an escape before it, or one that decodes to a
// "%", has its spots looked for.
DecodedText FirstPassNeon(const uint8_t *source, uint8_t *destination, uint32_t n,
                          PercentSpots *next) {
  next->count = 0;
  next->overflow = 0;
  const uint8x16_t percent = vdupq_n_u8('%');
  const uint8_t *s = source, *const end = source + n;
  uint8_t *d = destination;
  const uint8_t *quiet = destination;
  uint8_t any = 0;
  for (;;) {
    if (end - s >= 32) {
      const uint8x16x2_t v = vld1q_u8_x2(s);
      vst1q_u8_x2(d, v);
      const uint8x16_t low = vceqq_u8(v.val[0], percent), high = vceqq_u8(v.val[1], percent);
      if (Nibbles(vorrq_u8(low, high)) == 0) {
        s += 32;
        d += 32;
        continue;
      }
      uint32_t at = FirstSet(low);
      if (at == 16) at += FirstSet(high);
      s += at;
      d += at;
    } else {
      if (end - s >= 16) {
        const uint8x16_t v = vld1q_u8(s);
        vst1q_u8(d, v);
        const uint32_t at = FirstSet(vceqq_u8(v, percent));
        s += at;
        d += at;
      }
      while (s != end && *s != '%') *d++ = *s++;
      if (s == end) break;
    }
    const uint32_t count = DecodeEscape(s, static_cast<uint32_t>(end - s), d);
    if (count == 0) {
      *d++ = '%';  // what follows it is walked as ordinary text
      ++s;
      quiet = d + 5;
      continue;
    }
    any = 1;
    s += count == 2 ? 6 : 3;
    const bool first = d[0] == '%', second = count == 2 && d[1] == '%';
    if (d < quiet || first || second) {
      const auto out = static_cast<uint32_t>(d - destination);
      if (!next->overflow) NoteSpots(destination, out, count, next);
      if (first) quiet = d + 6;
      if (second) quiet = d + 7;
    }
    d += count;
  }
  return {static_cast<uint32_t>(d - destination), any};
}

// n bytes from s to d, which lies below s and may overlap it: 64 bytes a
// step, then 32, each loaded before it is stored, so no store reaches a byte
// not yet read; the rest by CopyShort, which loads before it stores.
inline void MoveDown(uint8_t *d, const uint8_t *s, uint32_t n) {
  for (const uint8_t *const end = s + n; end - s >= 64; s += 64, d += 64) {
    vst1q_u8_x4(d, vld1q_u8_x4(s));
  }
  n &= 63;
  if (n >= 32) {
    vst1q_u8_x2(d, vld1q_u8_x2(s));
    d += 32;
    s += 32;
    n -= 32;
  }
  CopyShort(d, s, n);
}

// A later pass in place, looking only at the spots the pass before left, all
// below n; the text between them moves down as escapes shorten it.
DecodedText SpotsPassNeon(uint8_t *text, uint32_t start, uint32_t n, const PercentSpots *spots,
                          PercentSpots *next) {
  next->count = 0;
  next->overflow = 0;
  uint32_t i = start, out = start;
  uint8_t any = 0;
  for (uint32_t spot = 0;; ++spot) {
    while (spot < spots->count && spots->at[spot] < i) ++spot;  // inside an escape decoded
    const uint32_t at = spot < spots->count ? spots->at[spot] : n;
    if (out != i) MoveDown(text + out, text + i, at - i);
    out += at - i;
    i = at;
    if (i == n) break;
    const uint32_t count = DecodeEscape(text + i, n - i, text + out);
    if (count == 0) {
      text[out++] = '%';
      ++i;
      continue;
    }
    any = 1;
    i += count == 2 ? 6 : 3;
    if (!next->overflow) NoteSpots(text, out, count, next);
    out += count;
  }
  return {out, any};
}

// The first pass, and the later ones that have their spots, of their own;
// a later pass whose spots overflowed the list is the shared one.
DecodedText DecodePassNeon(const uint8_t *source, uint8_t *destination, uint32_t start, uint32_t n,
                           const PercentSpots *spots, PercentSpots *next) {
  if (spots != nullptr && source == destination) {
    return SpotsPassNeon(destination, start, n, spots, next);
  }
  if (spots == nullptr && start == 0 && source != destination) {
    return FirstPassNeon(source, destination, n, next);
  }
  return DecodePass(CopyToPercentNeon, source, destination, start, n, spots, next);
}

// count zero bytes at p: from 64 on, 16 a store, the last four ending at
// the end; shorter counts by two stores that may overlap. Nothing outside the
// count bytes is written.
void ZeroNeon(uint8_t *p, uint32_t count) {
  const uint8x16_t zero = vdupq_n_u8(0);
  if (count >= 64) {
    // 128 bytes a step while more than 128 are left, then the last 64 or
    // 128 as stores ending at the end.
    uint8_t *const end = p + count;
    for (; end - p > 128; p += 128) {
      for (int k = 0; k < 8; ++k) vst1q_u8(p + 16 * k, zero);
    }
    if (end - p > 64) {
      for (int k = 0; k < 4; ++k) vst1q_u8(p + 16 * k, zero);
    }
    for (int k = 4; k != 0; --k) vst1q_u8(end - 16 * k, zero);
  } else if (count >= 16) {
    vst1q_u8(p, zero);
    if (count > 32) vst1q_u8(p + 16, zero);
    if (count > 48) vst1q_u8(p + 32, zero);
    vst1q_u8(p + count - 16, zero);
  } else if (count >= 8) {
    vst1_u8(p, vget_low_u8(zero));
    vst1_u8(p + count - 8, vget_low_u8(zero));
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      p[i] = 0;
      __asm__("" ::: "memory");  // a byte loop, never a call of memset
    }
  }
}

// The characters of 16 bytes made upper case, and which bytes are kept and
// which are line feeds.
struct Sorted {
  uint8x16_t upper, kept, feeds;
};

inline Sorted Sort16(uint8x16_t v) {
  // Kept or not by the byte's two nibbles: a byte is kept when the bits its
  // high nibble selects meet those its low nibble has. 1: the high nibble 2,
  // where " ' ( ) and + are dropped; 2: 3 to 5, all kept; 4: 6, where ` is
  // dropped; 8: 7, where 0x7F is dropped. Nothing else is kept.
  const uint8x16_t by_high = {0, 0, 1, 2, 2, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8x16_t by_low = {10, 15, 14, 15, 15, 15, 15, 14, 14, 14, 15, 14, 15, 15, 15, 7};
  const uint8x16_t meet = vandq_u8(vqtbl1q_u8(by_high, vshrq_n_u8(v, 4)),
                                   vqtbl1q_u8(by_low, vandq_u8(v, vdupq_n_u8(0x0F))));
  // a to z: v - 'a' below 26.
  const uint8x16_t lower = vcltq_u8(vsubq_u8(v, vdupq_n_u8('a')), vdupq_n_u8(26));
  return {vsubq_u8(v, vandq_u8(lower, vdupq_n_u8(0x20))), vtstq_u8(meet, meet),
          vceqq_u8(v, vdupq_n_u8('\n'))};
}

// The kept and the line-feed masks of 32 bytes: bit i for byte i.
struct Masks {
  uint32_t kept, feeds;
};

inline Masks MasksOf(const Sorted &low, const Sorted &high) {
  const uint8x16_t w = Weights();
  const uint8x16_t kept_sums = vpaddq_u8(vandq_u8(low.kept, w), vandq_u8(high.kept, w));
  const uint8x16_t feed_sums = vpaddq_u8(vandq_u8(low.feeds, w), vandq_u8(high.feeds, w));
  uint8x16_t sums = vpaddq_u8(kept_sums, feed_sums);
  sums = vpaddq_u8(sums, sums);
  // Bytes 0 to 3: the kept mask; 4 to 7: the line-feed mask.
  const uint64_t masks = vgetq_lane_u64(vreinterpretq_u64_u8(sums), 0);
  return {static_cast<uint32_t>(masks), static_cast<uint32_t>(masks >> 32)};
}

// The kept characters of the 32 bytes, packed to the front of chars, and
// their number: each 8-byte group packed by a look-up to the front of its
// place; a group writes 8 bytes, which the next overwrites from its first
// kept byte on, so up to 32 bytes from chars are written.
inline uint32_t Pack(const Sorted &low, const Sorted &high, uint32_t kept, uint8_t *chars) {
  const uint8x8_t eight = vdup_n_u8(8);
  uint32_t count = 0;
  auto pack = [&](uint8x16_t half, uint32_t m, bool upper_group) {
    uint8x8_t index = vld1_u8(kPack.index[m]);
    if (upper_group) index = vadd_u8(index, eight);
    vst1_u8(chars + count, vqtbl1_u8(half, index));
    count += kPack.count[m];
  };
  pack(low.upper, kept & 0xFF, false);
  pack(low.upper, (kept >> 8) & 0xFF, true);
  pack(high.upper, (kept >> 16) & 0xFF, false);
  pack(high.upper, kept >> 24, true);
  return count;
}

// Bit j set when a line feed comes after the first j kept characters.
inline uint32_t Breaks(uint32_t kept, uint32_t feeds) {
  uint32_t at = 0;
  while (feeds != 0) {
    const auto b = static_cast<uint32_t>(__builtin_ctz(feeds));
    feeds &= feeds - 1;
    at |= 1u << __builtin_popcount(kept & ((1u << b) - 1));
  }
  return at;
}

uint32_t ClassifyBlockNeon(const uint8_t *p, uint8_t *chars, uint32_t *breaks) {
  const uint8x16x2_t v = vld1q_u8_x2(p);
  const Sorted low = Sort16(v.val[0]), high = Sort16(v.val[1]);
  const Masks m = MasksOf(low, high);
  if (m.kept == ~0u) {
    vst1q_u8_x2(chars, {{low.upper, high.upper}});
    *breaks = 0;
    return 32;
  }
  *breaks = Breaks(m.kept, m.feeds);
  return Pack(low, high, m.kept, chars);
}

// The lines copied out once the walk stops, as the shared walk's
// FinishLines does; a line whose buffer lies clear of its text in the output
// (as the host's buffers do) is copied 64 bytes a step, the last step ending
// at its end, and any other through CopyDown.
void FinishLinesNeon(NormalizeWalk &w, uint8_t **lines) {
  const uint32_t rest = w.capacity - w.total;
  ZeroNeon(w.output + w.total, rest < kClassifyBlock ? rest : uint32_t{kClassifyBlock});
  quorlin_walk::CopyLinesOut(w, lines, [](uint8_t *d, const uint8_t *s, uint32_t n) {
    if (n >= 64) {
      const uint8x16x4_t tail = vld1q_u8_x4(s + n - 64);
      uint8_t *t = d;
      for (const uint8_t *u = s, *const last = s + n - 64; u < last; u += 64, t += 64) {
        vst1q_u8_x4(t, vld1q_u8_x4(u));
      }
      vst1q_u8_x4(d + n - 64, tail);
    } else if (n >= 32) {
      const uint8x16x2_t head = vld1q_u8_x2(s), tail = vld1q_u8_x2(s + n - 32);
      vst1q_u8_x2(d, head);
      vst1q_u8_x2(d + n - 32, tail);
    } else {
      CopyShort(d, s, n);
    }
  });
}

// The walk 32 bytes a step with its state in registers. The joined output
// holds every kept character in order, wherever the lines break, so a
// block's characters are stored straight at the total (all 32 kept as one
// store, else packed in place) and the walk only counts them into lines;
// what a store leaves past the total is written over by the characters that
// follow, or cleared at the end. The output has room for those 32 bytes
// while a whole block is left below the capacity: the total never passes the
// bytes walked. The last bytes short of a block (and any past the capacity,
// which decoding leaves none of) go through a buffer and are copied a line's
// share at a time.
void SplitLinesNeon(NormalizeWalk *walk, uint8_t **lines, const uint8_t *text, uint32_t length) {
  NormalizeWalk w = *walk;
  w.line_starts[0] = 1;
  auto stored = [](uint8_t *, uint32_t, uint32_t, uint32_t) {};
  const uint8_t *p = text;
  const uint8_t *const direct_end = text + (length < w.capacity ? length : w.capacity);
  bool going = true;
  for (; direct_end - p >= kClassifyBlock; p += kClassifyBlock) {
    const uint8x16x2_t v = vld1q_u8_x2(p);
    const Sorted low = Sort16(v.val[0]), high = Sort16(v.val[1]);
    uint32_t count, kept = ~0u, feeds = 0;
    if (vminvq_u8(vandq_u8(low.kept, high.kept)) == 0xFF) {
      vst1q_u8(w.output + w.total, low.upper);
      vst1q_u8(w.output + w.total + 16, high.upper);
      count = kClassifyBlock;
    } else {
      const Masks m = MasksOf(low, high);
      count = Pack(low, high, m.kept, w.output + w.total);
      kept = m.kept;
      feeds = m.feeds;
    }
    if (feeds == 0 && w.line_chars + count <= kMostLineChars) {
      w.total += count;
      w.line_chars += count;
      continue;
    }
    // The line feeds taken in the order of their bytes, each after the
    // characters kept before it; two with none between them end one line.
    uint32_t from = 0;
    for (; going && feeds != 0; feeds &= feeds - 1) {
      const auto at =
          static_cast<uint32_t>(__builtin_popcount(kept & ((1u << __builtin_ctz(feeds)) - 1)));
      going = quorlin_walk::Append(w, from, at - from, stored) && quorlin_walk::LineFeed(w);
      from = at;
    }
    going = going && quorlin_walk::Append(w, from, count - from, stored);
    if (!going) break;
  }
  uint8_t chars[2 * kClassifyBlock] = {};
  auto copy = [&chars](uint8_t *out, uint32_t from, uint32_t n, uint32_t room) {
    quorlin_walk::CopyCharacters(out, chars + from, n, room);
  };
  for (const uint8_t *const end = text + length; going && p != end;) {
    const auto left = static_cast<uint32_t>(end - p);
    const uint32_t n = left < kClassifyBlock ? left : uint32_t{kClassifyBlock};
    uint32_t breaks;
    const uint32_t count = ClassifyBytes(p, n, chars, &breaks);
    going = quorlin_walk::Feed(w, count, breaks, copy);
    p += n;
  }
  FinishLinesNeon(w, lines);
  *walk = w;
}

const NormalizePieces kNeonPieces = {
    ZeroNeon, CopyToPercentNeon, ClassifyBlockNeon, SplitLinesNeon, DecodePassNeon, 0, 0};

}  // namespace

QUORLIN_NORMALIZER(NormalizeNeon, kNeonPieces)
#endif
