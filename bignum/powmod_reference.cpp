// Square and multiply from the lowest exponent bit up, on full 256-word
// numbers: a schoolbook product of the two factors trimmed to their highest
// nonzero words, then a shift-and-subtract remainder one bit at a time.
#include "bignum/powmod.h"

namespace {

constexpr int kWords = kBigNumberWords;
constexpr int kProductWords = 2 * kWords;
// The remainder starts from the product's top 255 words and brings in every
// bit below them: words 0 to 256, bits 8223 down to 0.
constexpr int kFirstRemainderWord = kWords + 1;
constexpr int kRemainderBits = 32 * kFirstRemainderWord;

// Index of the highest nonzero word; 0 for a number below 2^32.
int TopWord(const uint32_t *x) {
  int top = kWords - 1;
  while (top > 0 && x[top] == 0) --top;
  return top;
}

// True when x < m; equal numbers are not below, so a step that lands on m
// subtracts it.
bool Below(const uint32_t *x, const uint32_t *m) {
  for (int k = kWords - 1; k >= 0; --k) {
    if (x[k] != m[k]) return x[k] < m[k];
  }
  return false;
}

// x - m modulo 2^8192: the borrow out of the top word is dropped, which is
// the right difference when a one bit has just been shifted out of x.
void Subtract(uint32_t *x, const uint32_t *m) {
  uint32_t borrow = 0;
  for (int k = 0; k < kWords; ++k) {
    const uint64_t d = uint64_t{x[k]} - m[k] - borrow;
    x[k] = static_cast<uint32_t>(d);
    borrow = static_cast<uint32_t>(d >> 32) & 1;
  }
}

void SetOne(uint32_t *x) {
  for (int k = 0; k < kWords; ++k) x[k] = 0;
  x[0] = 1;
}

// p = x * w. Each partial sum is at most the whole product, which fits in
// 512 words, so no carry runs past the top word.
void Product(const uint32_t *x, const uint32_t *w, uint32_t *p) {
  for (int k = 0; k < kProductWords; ++k) p[k] = 0;
  const int a = TopWord(x), b = TopWord(w);
  for (int i = a; i >= 0; --i) {
    for (int j = b; j >= 0; --j) {
      const uint64_t product = uint64_t{x[i]} * w[j];
      uint64_t sum = uint64_t{p[i + j]} + static_cast<uint32_t>(product);
      p[i + j] = static_cast<uint32_t>(sum);
      sum = uint64_t{p[i + j + 1]} + (product >> 32) + (sum >> 32);
      p[i + j + 1] = static_cast<uint32_t>(sum);
      for (int k = i + j + 2; (sum >> 32) != 0; ++k) {
        sum = uint64_t{p[k]} + 1;
        p[k] = static_cast<uint32_t>(sum);
      }
    }
  }
}

// x = p mod m, exact when p's top 255 words are below m: every step keeps x
// below m, and one subtraction suffices because 2x + 1 < 2m.
void Remainder(const uint32_t *p, const uint32_t *m, uint32_t *x) {
  for (int k = 0; k < kWords - 1; ++k) x[k] = p[kFirstRemainderWord + k];
  x[kWords - 1] = 0;
  for (int t = kRemainderBits - 1; t >= 0; --t) {
    const uint32_t carry = x[kWords - 1] >> 31;
    for (int k = kWords - 1; k > 0; --k) x[k] = (x[k] << 1) | (x[k - 1] >> 31);
    x[0] = (x[0] << 1) | ((p[t / 32] >> (t % 32)) & 1);
    if (carry != 0 || !Below(x, m)) Subtract(x, m);
  }
}

// x = x * w mod m; x may be w itself. x is written only once the product is
// complete.
void ModMultiply(uint32_t *x, const uint32_t *w, const uint32_t *m, uint32_t *p) {
  Product(x, w, p);
  Remainder(p, m, x);
}

bool ExponentBit(const uint32_t *exponent, uint32_t k) {
  return ((exponent[k / 32] >> (k % 32)) & 1) != 0;
}

}  // namespace

extern "C" void QUORLIN_STDCALL PowModReference(uint32_t bit_count, const uint32_t *modulus,
                                                const uint32_t *exponent, const uint32_t *base,
                                                uint32_t *result) {
  uint32_t w[kWords];
  uint32_t p[kProductWords];
  CopyBase(base, w);
  // A base at or above a modulus with a zero top word would make the first
  // squaring's remainder start above the modulus. A product with 1 is below
  // 2^8192, so its remainder is exact for any base: reduce the base that way.
  if (modulus[kWords - 1] == 0 && !Below(w, modulus)) {
    SetOne(result);
    ModMultiply(result, w, modulus, p);
    for (int k = 0; k < kWords; ++k) w[k] = result[k];
  }
  SetOne(result);
  for (uint32_t k = 0; k < bit_count; ++k) {
    if (ExponentBit(exponent, k)) ModMultiply(result, w, modulus, p);
    if (k + 1 < bit_count) ModMultiply(w, w, modulus, p);
  }
}
