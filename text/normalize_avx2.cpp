// The normaliser with 32 bytes sorted, and searched for "%", at once: kept characters
// and line feeds by compares, the kept ones packed together by byte shuffles.
#include <immintrin.h>

#include "text/copy.h"
#include "text/normalize.h"
#include "text/pack_table.h"

namespace {

inline uint32_t BitCount(uint32_t x) {
  // No POPCNT: AVX2 alone does not promise it.
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return (x * 0x01010101u) >> 24;
}

uint32_t FindPercentAvx2(const uint8_t *p, uint32_t n) {
  if (n < 32) return FindPercent(p, n);
  const __m256i percent = _mm256_set1_epi8('%');
  // The last block ends at the range's end, overlapping the one before, so
  // nothing past the range is read.
  for (uint32_t i = 0;; i += 32) {
    if (i > n - 32) i = n - 32;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
    const auto hits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, percent)));
    if (hits != 0) return i + static_cast<uint32_t>(__builtin_ctz(hits));
    if (i == n - 32) return n;
  }
}

// 32 bytes at a time: a block without "%" is stored whole (loaded before it
// is stored, so a destination below the source may overlap it), the one with
// its first "%" up to that byte; fewer than 32 left go the scalar way.
uint32_t CopyToPercentAvx2(const uint8_t *source, uint8_t *destination, uint32_t n) {
  if (destination == source) return FindPercentAvx2(source, n);
  const __m256i percent = _mm256_set1_epi8('%');
  uint32_t i = 0;
  for (; n - i >= 32; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + i));
    const auto hits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, percent)));
    if (hits != 0) {
      const auto at = static_cast<uint32_t>(__builtin_ctz(hits));
      CopyShort(destination + i, source + i, at);
      return i + at;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(destination + i), v);
  }
  return i + CopyToPercent(source + i, destination + i, n - i);
}

uint32_t ClassifyBlockAvx2(const uint8_t *p, uint8_t *chars, uint32_t *breaks) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  // Kept or not by the byte's two nibbles: a byte is kept when the bits its
  // high nibble selects meet those its low nibble has. 1: the high nibble 2,
  // where " ' ( ) and + are dropped; 2: 3 to 5, all kept; 4: 6, where ` is
  // dropped; 8: 7, where 0x7F is dropped. Nothing else is kept.
  const __m256i by_high = _mm256_setr_epi8(0, 0, 1, 2, 2, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           0, 0, 1, 2, 2, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i by_low =
      _mm256_setr_epi8(10, 15, 14, 15, 15, 15, 15, 14, 14, 14, 15, 14, 15, 15, 15, 7,  //
                       10, 15, 14, 15, 15, 15, 15, 14, 14, 14, 15, 14, 15, 15, 15, 7);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high_nibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i meet = _mm256_and_si256(_mm256_shuffle_epi8(by_high, high_nibble),
                                        _mm256_shuffle_epi8(by_low, _mm256_and_si256(v, nibble)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lower = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x60)),
                                         _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7B), v));
  const __m256i upper = _mm256_sub_epi8(v, _mm256_and_si256(lower, _mm256_set1_epi8(0x20)));
  const auto kept = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(meet, zero)));
  auto feeds =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
  if (kept == ~0u) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(chars), upper);
    *breaks = 0;
    return 32;
  }
  // Each 8-byte group packed to the front of its place in chars; a group
  // writes 8 bytes, which the next overwrites from its first kept byte on.
  const __m128i low = _mm256_castsi256_si128(upper), high = _mm256_extracti128_si256(upper, 1);
  const __m128i eight = _mm_set1_epi8(8);
  const uint32_t m0 = kept & 0xFF, m1 = (kept >> 8) & 0xFF, m2 = (kept >> 16) & 0xFF,
                 m3 = kept >> 24;
  auto pack = [&](__m128i half, uint32_t m, __m128i offset, uint8_t *to) {
    const __m128i index = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kPack.index[m]));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to),
                     _mm_shuffle_epi8(half, _mm_add_epi8(index, offset)));
  };
  uint32_t count = 0;
  pack(low, m0, _mm_setzero_si128(), chars);
  count += kPack.count[m0];
  pack(low, m1, eight, chars + count);
  count += kPack.count[m1];
  pack(high, m2, _mm_setzero_si128(), chars + count);
  count += kPack.count[m2];
  pack(high, m3, eight, chars + count);
  count += kPack.count[m3];
  uint32_t at = 0;
  while (feeds != 0) {
    const auto b = static_cast<uint32_t>(__builtin_ctz(feeds));
    feeds &= feeds - 1;
    at |= 1u << BitCount(kept & ((1u << b) - 1));
  }
  *breaks = at;
  return count;
}

const NormalizePieces kAvx2Pieces = {
    ZeroWordsThenBytes, CopyToPercentAvx2, ClassifyBlockAvx2, nullptr, nullptr, 1, 0};

}  // namespace

QUORLIN_NORMALIZER(NormalizeAvx2, kAvx2Pieces)
