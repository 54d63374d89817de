// The normaliser with 64 bytes sorted, and searched for "%", at once
// (AVX-512 with VBMI and VBMI2): one two-register byte permute looks every
// byte up in the treatment of 0x00 to 0x7F, which gives both what becomes of
// it and the upper-case character; one compress packs the kept ones.
#include <immintrin.h>

#include "text/normalize.h"
#include "text/percent_decode.h"
#include "text/walk.h"

namespace {

// What becomes of the bytes 0x00 to 0x7F, as the scalar walk's table says: 0
// drops one, 0x0A ends a line, any other value is the character kept (a to z
// as A to Z). Bytes from 0x80 on are all dropped.
alignas(64) const uint8_t kTreatment[128] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x21, 0x00, 0x23, 0x24, 0x25, 0x26, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x7B, 0x7C, 0x7D, 0x7E, 0x00,
};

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

// The bytes of v that `bytes` selects, sorted: the kept characters, lower
// case made upper, packed to the front of *packed, and their number
// returned; bit j of *breaks is set when a line feed comes after the first j
// of them.
inline uint32_t Sort(__m512i v, __mmask64 bytes, __m512i *packed, uint64_t *breaks) {
  const __m512i low = _mm512_load_si512(kTreatment), high = _mm512_load_si512(kTreatment + 64);
  // Indexed by each byte's low seven bits; the high bit is tested apart.
  const __m512i treated = _mm512_permutex2var_epi8(low, v, high);
  const __mmask64 ascii = ~_mm512_movepi8_mask(v) & bytes;
  const __mmask64 kept = _mm512_mask_cmpgt_epu8_mask(ascii, treated, _mm512_set1_epi8(0x0A));
  const __mmask64 feeds = _mm512_mask_cmpeq_epi8_mask(bytes, v, _mm512_set1_epi8('\n'));
  *packed = _mm512_maskz_compress_epi8(kept, treated);
  uint64_t at = 0;
  for (uint64_t f = feeds; f != 0; f &= f - 1) {
    at |= uint64_t{1} << __builtin_popcountll(kept & ((f & -f) - 1));
  }
  *breaks = at;
  return static_cast<uint32_t>(__builtin_popcountll(kept));
}

// The walk 64 bytes a step, the last, shorter step a masked load of exactly
// the bytes left. The packed characters stay in a register: a piece from
// index `from` on is moved down by a byte permute and stored whole where
// the output has room for 64 (the bytes past it are written over by the
// characters that follow, or cleared at the end), else exactly under a mask.
void SplitLinesAvx512(NormalizeWalk *walk, uint8_t **lines, const uint8_t *text, uint32_t length) {
  NormalizeWalk w = *walk;  // in registers while the walk runs
  w.line_starts[0] = 1;
  const __m512i index = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (uint32_t i = 0; i < length; i += 64) {
    const uint32_t left = length - i;
    const __mmask64 bytes = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    const __m512i v =
        left >= 64 ? _mm512_loadu_si512(text + i) : _mm512_maskz_loadu_epi8(bytes, text + i);
    __m512i packed;
    uint64_t breaks;
    const uint32_t count = Sort(v, bytes, &packed, &breaks);
    auto copy = [&](uint8_t *out, uint32_t from, uint32_t n, uint32_t room) {
      const __m512i piece =
          from == 0
              ? packed
              : _mm512_maskz_permutexvar_epi8(
                    ~__mmask64{0},
                    _mm512_add_epi8(index, _mm512_set1_epi8(static_cast<char>(from))), packed);
      if (room >= 64) {
        _mm512_storeu_si512(out, piece);
      } else {
        _mm512_mask_storeu_epi8(out, n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1, piece);
      }
    };
    if (!quorlin_walk::Feed(w, count, breaks, copy)) break;
  }
  quorlin_walk::FinishLines(w, lines, 64);
  *walk = w;
}

const NormalizePieces kAvx512Pieces = {ZeroWordsThenBytes, CopyToPercentAvx512, ClassifyBlockScalar,
                                       SplitLinesAvx512, nullptr};

}  // namespace

QUORLIN_NORMALIZER(NormalizeAvx512Vbmi, kAvx512Pieces)
