// The peers an ARM user would call instead, for tests/aarch64/count.sh:
//   count_peers ROUTINE SIZE CALLS
// with ROUTINE crc32 (zlib), crc32_ieee (ISA-L) or mpz_powm / mpz_powm_even
// (GMP), on the inputs count.cpp gives our routines. Linked against Debian's
// arm64 libraries unpacked into a folder of their own; declared here, so no
// arm64 headers are needed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
unsigned long crc32(unsigned long crc, const unsigned char *buffer, unsigned length);
uint32_t crc32_ieee(uint32_t init, const unsigned char *buffer, uint64_t length);
struct Mpz {
  int alloc, size;
  unsigned long *limbs;
};
void __gmpz_init(Mpz *x);
void __gmpz_import(Mpz *x, size_t count, int order, size_t size, int endian, size_t nails,
                   const void *words);
void __gmpz_powm(Mpz *r, const Mpz *b, const Mpz *e, const Mpz *m);
}

namespace {
volatile unsigned long sink;
}

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const std::string routine = argv[1];
  const uint32_t size = static_cast<uint32_t>(std::atol(argv[2]));
  const int calls = std::atoi(argv[3]);
  std::vector<uint8_t> a(size + 8);
  uint64_t x = 0x9E3779B97F4A7C15u + 1;  // count.cpp's bytes, seed 1
  for (size_t i = 0; i < size; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(a.data() + i, &x, 8);
  }
  // count.cpp's numbers: modulus and base of size bits, a 64-bit exponent.
  std::vector<uint32_t> mod(256, 0), exp(2), base(256, 0);
  for (uint32_t i = 0; i < size / 32 && i < 256; ++i) {
    mod[i] = 0x9E3779B9u * (i + 1);
    base[i] = 0x85EBCA6Bu * (i + 3);
  }
  if (routine.find("even") == std::string::npos) {
    mod[0] |= 1;
  } else {
    mod[0] &= ~1u;
  }
  if (size / 32 >= 1 && size <= 8192) mod[size / 32 - 1] |= 0x80000000u;
  for (int i = 0; i < 2; ++i) exp[i] = 0xC2B2AE35u * (i + 7);
  Mpz m, e, b, r;
  __gmpz_init(&m);
  __gmpz_init(&e);
  __gmpz_init(&b);
  __gmpz_init(&r);
  __gmpz_import(&m, 256, -1, 4, 0, 0, mod.data());
  __gmpz_import(&e, 2, -1, 4, 0, 0, exp.data());
  __gmpz_import(&b, 256, -1, 4, 0, 0, base.data());
  for (int i = 0; i < calls; ++i) {
    if (routine == "crc32") sink = crc32(sink, a.data(), size);
    if (routine == "crc32_ieee") sink = crc32_ieee(static_cast<uint32_t>(sink), a.data(), size);
    if (routine.rfind("mpz_powm", 0) == 0) __gmpz_powm(&r, &b, &e, &m);
  }
  return 0;
}
