// The normaliser with 64 bytes sorted, and searched for "%", at once
// (AVX-512 with VBMI and VBMI2): one two-register byte permute looks every
// byte up in the treatment of 0x00 to 0x7F, which gives both what becomes of
// it and the upper-case character; one compress packs the kept ones.
#include <immintrin.h>

#include "text/copy.h"
#include "text/hex_table.h"
#include "text/normalize.h"
#include "text/percent_decode.h"
#include "text/treatment_table.h"
#include "text/walk.h"

namespace {

// The bytes before the first "%" of the n at source go to destination (a
// separate area below it, or source itself, when nothing is copied). Each
// block is loaded before it is stored, so a destination below the source may
// overlap it; the last, shorter block is a masked load of exactly the bytes
// left, and a block is stored only up to its first "%".
uint32_t CopyToPercentAvx512(const uint8_t *source, uint8_t *destination, uint32_t n) {
  const __m512i percent = _mm512_set1_epi8('%');
  const bool copy = destination != source;
  uint32_t i = 0;
  for (; n - i >= 64; i += 64) {
    const __m512i v = _mm512_loadu_si512(source + i);
    const __mmask64 hits = _mm512_cmpeq_epi8_mask(v, percent);
    if (hits != 0) {
      const auto at = static_cast<uint32_t>(__builtin_ctzll(hits));
      if (copy) _mm512_mask_storeu_epi8(destination + i, (hits - 1) & ~hits, v);
      return i + at;
    }
    if (copy) _mm512_storeu_si512(destination + i, v);
  }
  if (i == n) return n;
  const __mmask64 bytes = (__mmask64{1} << (n - i)) - 1;
  const __m512i v = _mm512_maskz_loadu_epi8(bytes, source + i);
  const __mmask64 hits = _mm512_mask_cmpeq_epi8_mask(bytes, v, percent);
  const __mmask64 before = (hits - 1) & ~hits & bytes;  // all the bytes left when no "%"
  if (copy) _mm512_mask_storeu_epi8(destination + i, before, v);
  return i + static_cast<uint32_t>(__builtin_popcountll(before));
}

// The first n bytes of a block, none when n is not above 0.
inline __mmask64 LowBytes(int64_t n) {
  return n >= 64 ? ~__mmask64{0} : n <= 0 ? 0 : (__mmask64{1} << n) - 1;
}

// What the first pass carries from one block of source bytes to the next.
struct FirstPassCarry {
  uint64_t digits = 0;    // bytes of the next block that are digits of an escape begun before it
  uint64_t second = 0;    // bit 0: the next block's first byte takes a "%u" escape's second byte
  uint64_t percents = 0;  // which of the last five output bytes are "%" (bit 4 the last)
};

// The bytes at s, the 64 of v, or fewer at the end (`bytes` selects those
// there; no load reaches past `end`), decoded: the output stored at d, whose
// offset in the output is out, and its length returned. Every "%" is judged by
// the source bytes after it alone: an escape's digits and "u" are never "%",
// so no "%" lies inside an escape that decodes. The bytes at offsets 1 to 5
// come from five more loads. An escape's "%" takes its first byte, the "u" of
// a "%u" escape its second, and its digits are dropped, those past the block
// in the next one. The "%" among the five output bytes before a decoded escape
// and among its bytes are the next pass's spots.
template <bool kWhole>
__attribute__((always_inline)) inline uint32_t DecodeBlock(const uint8_t *s, const uint8_t *end,
                                                           __mmask64 bytes, __m512i v,
                                                           uint64_t percents, uint8_t *d,
                                                           uint32_t out, FirstPassCarry &carry,
                                                           PercentSpots *next, uint64_t &decoded) {
  const __m512i low = _mm512_load_si512(quorlin_text::kHexTable.value),
                high = _mm512_load_si512(quorlin_text::kHexTable.value + 64);
  __m512i value[4];
  uint64_t digit[5], u = 0;
  for (int k = 0; k < 5; ++k) {
    const __m512i x = kWhole ? _mm512_loadu_si512(s + k + 1)
                             : _mm512_maskz_loadu_epi8(LowBytes(end - s - k - 1), s + k + 1);
    const __m512i t = _mm512_permutex2var_epi8(low, x, high);
    if (k < 4) value[k] = t;
    // A byte from 0x80 on looks up the entry of its low seven bits.
    digit[k] = ~_mm512_movepi8_mask(_mm512_or_si512(t, x));
    if (k == 0) u = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('u'));
  }
  const uint64_t two = percents & digit[0] & digit[1];
  const uint64_t four = percents & u & digit[1] & digit[2] & digit[3] & digit[4];
  const uint64_t escapes = two | four;
  decoded |= escapes;
  const uint64_t second = four << 1 | carry.second;
  // The digits as products: escapes of one kind lie too far apart for the
  // shifted copies a product adds up to meet, so they add as they would or.
  // Those past the block are the products' high words.
  const unsigned __int128 two_digits = static_cast<unsigned __int128>(two) * 0x06,
                          four_digits = static_cast<unsigned __int128>(four) * 0x3C;
  const uint64_t digits =
      static_cast<uint64_t>(two_digits) | static_cast<uint64_t>(four_digits) | carry.digits;
  carry.digits = static_cast<uint64_t>(two_digits >> 64) | static_cast<uint64_t>(four_digits >> 64);
  carry.second = four >> 63;
  // The byte two digits spell, from the values at offsets k and k + 1.
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  auto byte = [&](int k) {
    return _mm512_ternarylogic_epi32(_mm512_slli_epi16(value[k], 4), value[k + 1], nibble, 0xD8);
  };
  __m512i r = _mm512_mask_mov_epi8(v, two, byte(0));
  r = _mm512_mask_mov_epi8(r, four, byte(1));
  r = _mm512_mask_mov_epi8(r, second, byte(2));
  const __mmask64 kept = ~digits & bytes;
  const __m512i o = _mm512_maskz_compress_epi8(kept, r);
  const auto n = static_cast<uint32_t>(__builtin_popcountll(kept));
  if (kWhole) {
    _mm512_storeu_si512(d, o);
  } else {
    _mm512_mask_storeu_epi8(d, LowBytes(n), o);
  }
  // The spots: the output's "%" at or up to five bytes before a decoded
  // escape's bytes. Their places in the output, and those of its "%", are
  // the bits of their marks where bytes are kept, gathered (PEXT) as the
  // compress packs the bytes, and without waiting for it. Those among the
  // five output bytes before this block's (bit b: output position out - 5 +
  // b) count from the first escape byte among this block's first five
  // output bytes on.
  const uint64_t output_percents =
      _pext_u64(_mm512_cmpeq_epi8_mask(r, _mm512_set1_epi8('%')), kept);
  const uint64_t ends = _pext_u64(escapes | second, kept);
  const uint64_t near = ends | ends >> 1, nearer = near | near >> 2;
  const uint64_t spots = (nearer | near >> 4) & output_percents;
  const uint64_t first = ends & 0x1F;
  const uint64_t before = carry.percents & ~((first & (0 - first)) - 1);
  carry.percents = n >= 5 ? output_percents >> (n - 5) & 0x1F
                          : (output_percents << 5 | carry.percents) >> n & 0x1F;
  if ((spots | before) != 0) {
    for (uint64_t b = before; b != 0; b &= b - 1) {
      AddSpot(out - 5 + static_cast<uint32_t>(__builtin_ctzll(b)), next);
    }
    for (uint64_t b = spots; b != 0; b &= b - 1) {
      AddSpot(out + static_cast<uint32_t>(__builtin_ctzll(b)), next);
    }
  }
  return n;
}

// The first pass of decoding, 64 source bytes a step. A step without "%"
// and without an escape's digits from the step before is stored as it is;
// any other is decoded whole by DecodeBlock. The output never gets ahead of
// the input, so a whole 64-byte store stays within the n bytes of the
// destination; the steps that would load past the end go by masked loads.
DecodedText FirstPassAvx512(const uint8_t *source, uint8_t *destination, uint32_t n,
                            PercentSpots *next) {
  next->count = 0;
  next->overflow = 0;
  const __m512i percent = _mm512_set1_epi8('%');
  const uint8_t *s = source, *const end = source + n;
  uint8_t *d = destination;
  FirstPassCarry carry;
  uint64_t decoded = 0;
  // A block loads whole while 64 + 5 bytes are left.
  while (end - s >= 64 + 5) {
    __m512i v = _mm512_loadu_si512(s);
    uint64_t percents = _mm512_cmpeq_epi8_mask(v, percent);
    if ((percents | carry.digits) == 0) {
      // A run of blocks without "%" in a loop of its own.
      carry.percents = 0;
      do {
        _mm512_storeu_si512(d, v);
        d += 64;
        s += 64;
        if (end - s < 64 + 5) break;
        v = _mm512_loadu_si512(s);
        percents = _mm512_cmpeq_epi8_mask(v, percent);
      } while (percents == 0);
      if (end - s < 64 + 5) break;
    }
    d += DecodeBlock<true>(s, end, ~__mmask64{0}, v, percents, d,
                           static_cast<uint32_t>(d - destination), carry, next, decoded);
    s += 64;
  }
  for (; s != end; s += 64) {
    const __mmask64 bytes = LowBytes(end - s);
    const __m512i v = _mm512_maskz_loadu_epi8(bytes, s);
    const uint64_t percents = _mm512_cmpeq_epi8_mask(v, percent);
    d += DecodeBlock<false>(s, end, bytes, v, percents, d, static_cast<uint32_t>(d - destination),
                            carry, next, decoded);
    if (end - s <= 64) break;
  }
  return {static_cast<uint32_t>(d - destination), static_cast<uint8_t>(decoded != 0)};
}

// The first pass of its own; the later ones are the shared pass.
DecodedText DecodePassAvx512(const uint8_t *source, uint8_t *destination, uint32_t start,
                             uint32_t n, const PercentSpots *spots, PercentSpots *next) {
  if (spots == nullptr && start == 0 && source != destination) {
    return FirstPassAvx512(source, destination, n, next);
  }
  return DecodePass(CopyToPercentAvx512, source, destination, start, n, spots, next);
}

// count zero bytes at p: 256 a step of four whole stores, then 64 a step,
// the last one exact by its mask. Nothing outside the count bytes is written.
void ZeroAvx512(uint8_t *p, uint32_t count) {
  const __m512i zero = _mm512_setzero_si512();
  uint32_t k = 0;
  for (; count - k >= 256; k += 256) {
    _mm512_storeu_si512(p + k, zero);
    _mm512_storeu_si512(p + k + 64, zero);
    _mm512_storeu_si512(p + k + 128, zero);
    _mm512_storeu_si512(p + k + 192, zero);
  }
  for (; k < count; k += 64) _mm512_mask_storeu_epi8(p + k, LowBytes(count - k), zero);
}

// The lines copied out once the walk stops, as the shared walk's
// FinishLines does: the bytes a whole-block store left past the total are
// cleared (up to 64 of them), or all from the total on where the output was
// not cleared before the walk, and a line whose buffer lies clear of its text
// in the output (as the host's buffers do) is copied 64 bytes a step, the
// last step ending at its end; any other goes through CopyDown.
void FinishLinesAvx512(NormalizeWalk &w, uint8_t **lines) {
  const uint32_t rest = w.capacity - w.total;
  if (w.cleared) {
    _mm512_mask_storeu_epi8(w.output + w.total, LowBytes(rest), _mm512_setzero_si512());
  } else {
    ZeroAvx512(w.output + w.total, rest);
  }
  quorlin_walk::CopyLinesOut(w, lines, [](uint8_t *d, const uint8_t *s, uint32_t n) {
    if (n >= 64) {
      const __m512i tail = _mm512_loadu_si512(s + n - 64);
      for (uint32_t k = 0; k + 64 < n; k += 64) {
        _mm512_storeu_si512(d + k, _mm512_loadu_si512(s + k));
      }
      _mm512_storeu_si512(d + n - 64, tail);
    } else if (n >= 32) {
      const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)),
                    tail = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + n - 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), head);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + n - 32), tail);
    } else {
      CopyShort(d, s, n);
    }
  });
}

// The walk 64 bytes a step with its state in registers, the last, shorter
// step a masked load of exactly the bytes left. One two-register byte permute
// looks every byte up in the treatment of 0x00 to 0x7F, which gives both what
// becomes of it and the upper-case character; one compress packs the kept
// ones. The joined output holds every kept character in order, wherever the
// lines break, so a block's characters are stored straight at the total (as
// one whole store where the output has room for 64, else exactly) and the
// walk only counts them into lines; what a store leaves past the total is
// written over by the characters that follow, or cleared at the end. The
// total never passes the bytes walked, and the text never passes the
// capacity, so the exact store stays within the output.
void SplitLinesAvx512(NormalizeWalk *walk, uint8_t **lines, const uint8_t *text, uint32_t length) {
  NormalizeWalk w = *walk;
  w.line_starts[0] = 1;
  // The treatment of 0x00 to 0x7F; bytes from 0x80 on are all dropped.
  const __m512i low = _mm512_loadu_si512(quorlin_text::kTreatment),
                high = _mm512_loadu_si512(quorlin_text::kTreatment + 64);
  auto stored = [](uint8_t *, uint32_t, uint32_t, uint32_t) {};
  for (uint32_t i = 0; i < length; i += 64) {
    const uint32_t left = length - i;
    const __mmask64 bytes = LowBytes(left);
    const __m512i v =
        left >= 64 ? _mm512_loadu_si512(text + i) : _mm512_maskz_loadu_epi8(bytes, text + i);
    // Indexed by each byte's low seven bits; the high bit is tested apart.
    const __m512i treated = _mm512_permutex2var_epi8(low, v, high);
    const __mmask64 ascii = ~_mm512_movepi8_mask(v) & bytes;
    const uint64_t kept = _mm512_mask_cmpgt_epu8_mask(ascii, treated, _mm512_set1_epi8(0x0A));
    uint64_t feeds = _mm512_mask_cmpeq_epi8_mask(bytes, v, _mm512_set1_epi8('\n'));
    const __m512i packed = _mm512_maskz_compress_epi8(kept, treated);
    const auto count = static_cast<uint32_t>(__builtin_popcountll(kept));
    if (w.capacity - w.total >= 64) {
      _mm512_storeu_si512(w.output + w.total, packed);
    } else {
      _mm512_mask_storeu_epi8(w.output + w.total, LowBytes(count), packed);
    }
    // Without a branch, a block that starts at most one line: by a single
    // line feed after a line's characters, or, without a line feed, by
    // characters past a full line. a is the number of characters before the
    // first line feed (all of them when there is none). A line start that
    // does not happen goes to the last entry, which the walk never reads and
    // which is set once the walk is done.
    const uint32_t a =
        static_cast<uint32_t>(__builtin_popcountll(kept & ((feeds & (0 - feeds)) - 1)));
    const uint32_t before = w.line_chars + a;
    const bool has_feed = feeds != 0, over = before > kMostLineChars;
    const bool starts = has_feed ? before != 0 : over;
    if ((feeds & (feeds - 1)) == 0 && !(has_feed && over) &&
        !(starts && w.last_line == kMostLines - 1)) {
      const uint32_t at = has_feed ? a : kMostLineChars - w.line_chars;
      w.last_line += starts;
      w.line_starts[starts ? w.last_line : kLineBuffers - 1] = w.total + at + 1;
      w.line_chars = has_feed ? count - a : over ? before - kMostLineChars : before;
      w.total += count;
      continue;
    }
    // The line feeds in the order of their bytes, each after the characters
    // kept before it.
    uint32_t from = 0;
    bool going = true;
    for (; going && feeds != 0; feeds &= feeds - 1) {
      const auto at =
          static_cast<uint32_t>(__builtin_popcountll(kept & ((feeds & (0 - feeds)) - 1)));
      going = quorlin_walk::Append(w, from, at - from, stored) && quorlin_walk::LineFeed(w);
      from = at;
    }
    if (!going || !quorlin_walk::Append(w, from, count - from, stored)) break;
  }
  FinishLinesAvx512(w, lines);
  *walk = w;
}

const NormalizePieces kAvx512Pieces = {
    ZeroAvx512, CopyToPercentAvx512, ClassifyBlockScalar, SplitLinesAvx512, DecodePassAvx512, 1, 1};

}  // namespace

QUORLIN_NORMALIZER(NormalizeAvx512Vbmi, kAvx512Pieces)
