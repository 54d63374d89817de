// The exponentiation, every candidate this processor runs, the 32-bit limbs
// of the DLL and Function05, against GMP, on numbers of a few hundred bits,
// and for one input in eight on wide ones, where the products and squares
// are split. The bit-serial reference joins for one input in sixteen with a
// one-bit exponent: it works on all 8192 bits whatever the numbers, a tenth
// of a second a call under the sanitizers.
#include <gmp.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bignum/powmod.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

namespace {

using Number = std::vector<uint32_t>;

// Up to `most` words from the input, the rest of the 256 zero.
Number TakeNumber(quorlin_fuzz::FuzzInput &input, unsigned most) {
  Number n(kBigNumberWords, 0);
  const unsigned words = input.Take<uint8_t>() % (most + 1);
  for (unsigned i = 0; i < words; ++i) n[i] = input.Take<uint32_t>();
  return n;
}

// Words from the input's up to `words`, pseudo-random from `seed` or all
// ones (the largest carries); the top one nonzero.
void Widen(Number &n, unsigned words, uint32_t seed, bool ones) {
  std::mt19937 random(seed);
  unsigned from = words;
  while (from > 0 && n[from - 1] == 0) --from;
  for (unsigned i = from; i < words; ++i)
    n[i] = ones ? 0xFFFFFFFF : static_cast<uint32_t>(random());
  if (n[words - 1] == 0) n[words - 1] = 1;
}

Number Expected(const Number &modulus, const Number &exponent, uint32_t bit_count,
                const Number &base) {
  mpz_t m, b, e, r;
  mpz_inits(m, b, e, r, nullptr);
  mpz_import(m, modulus.size(), -1, 4, 0, 0, modulus.data());
  mpz_import(b, base.size(), -1, 4, 0, 0, base.data());
  mpz_import(e, exponent.size(), -1, 4, 0, 0, exponent.data());
  mpz_fdiv_r_2exp(e, e, bit_count);
  if (mpz_sgn(m) == 0) mpz_setbit(m, 32 * kBigNumberWords);  // a zero modulus is 2^8192
  if (mpz_sgn(e) == 0) {
    mpz_set_ui(r, 1);
  } else {
    mpz_powm(r, b, e, m);
  }
  Number x(kBigNumberWords, 0);
  mpz_export(x.data(), nullptr, -1, 4, 0, 0, r);
  mpz_clears(m, b, e, r, nullptr);
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  uint32_t bit_count = input.Take<uint8_t>();  // 0 to 255 exponent bits
  const uint8_t flags = input.Take<uint8_t>();
  Number modulus = TakeNumber(input, 12);
  Number base = TakeNumber(input, 14);
  Number exponent = TakeNumber(input, 8);
  if ((flags & 0x70) == 0x70) {
    // Wide: 40 to 199 words, across the split of both limb widths (48 limbs
    // of 32 or 64 bits), with a short exponent.
    const unsigned words = 40 + input.Take<uint8_t>() % 160;
    const uint32_t seed = input.Take<uint32_t>();
    Widen(modulus, words, seed, (flags & 0x80) != 0);
    Widen(base, words + seed % 3, seed + 1, (flags & 0x80) != 0);
    bit_count %= 33;
  }
  // A zero modulus works on full 8192-bit numbers: keep its exponents short.
  if (modulus == Number(kBigNumberWords, 0)) bit_count %= 9;
  const Number expected = Expected(modulus, exponent, bit_count, base);
  Number result(kBigNumberWords, 0xEEEEEEEE);
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotPowMod)) {
    std::fill(result.begin(), result.end(), 0xEEEEEEEE);
    quorlin_test::As<PowModRoutine>(c)(bit_count, modulus.data(), exponent.data(), base.data(),
                                       result.data());
    FUZZ_CHECK(result == expected);
  }
  PowModLimbs32(bit_count, modulus.data(), exponent.data(), base.data(), result.data());
  FUZZ_CHECK(result == expected);
  // The result may be the base's buffer.
  Number in_place = base;
  Function05(bit_count, modulus.data(), exponent.data(), in_place.data(), in_place.data());
  FUZZ_CHECK(in_place == expected);
  if (bit_count <= 1 && (flags & 15) == 15) {
    PowModReference(bit_count, modulus.data(), exponent.data(), base.data(), result.data());
    FUZZ_CHECK(result == expected);
  }
  return 0;
}
