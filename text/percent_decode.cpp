#include "text/percent_decode.h"

#include "text/copy.h"
#include "text/decode_steps.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

using quorlin_decode::Escape;
using quorlin_decode::FailedPercents;
using quorlin_decode::kPercent;
using quorlin_decode::NoteSpots;

extern "C" uint32_t FindPercent(const uint8_t *p, uint32_t n) {
  uint32_t i = 0;
#if defined(__x86_64__)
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
  // Four bytes at a time: the high bit of a byte of `hits` is set for every
  // byte equal to "%", and possibly for bytes above the first such one, so
  // the lowest set bit marks the first.
  for (; n - i >= 4; i += 4) {
    uint32_t w;
    __builtin_memcpy(&w, p + i, 4);
    const uint32_t x = w ^ 0x25252525u;
    const uint32_t hits = (x - 0x01010101u) & ~x & 0x80808080u;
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
