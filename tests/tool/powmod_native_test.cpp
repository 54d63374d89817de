// quorlin powmod: BASE^EXPONENT mod MODULUS for numbers of up to 8192 bits,
// against stored answers and GMP's mpz_powm.
#include <gmp.h>

#include <string>

#include "tests/tool/run_tool.h"

namespace quorlin_test {
namespace {

using PowmodCommand = ToolTest;

// One 0x number among the three is enough to get a hex answer: 4^13 mod 497 is 445 when all are
// decimal, and 0x1bd otherwise. A leading zero does not mean octal, so 013 is thirteen.
TEST_F(PowmodCommand, PrintsInTheBaseTheInputUsed) {
  struct {
    std::vector<std::string> args;
    std::string out;
  } const cases[] = {
      {{"4", "13", "497"}, "445"},
      {{"0x4", "13", "497"}, "0x1bd"},
      {{"4", "0xd", "497"}, "0x1bd"},
      {{"4", "13", "0X1F1"}, "0x1bd"},
      {{"0004", "013", "000497"}, "445"},
      {{"2", "10", "1000"}, "24"},
      {{"7", "1", "5"}, "2"},  // a base above the modulus is reduced
      {{"3", "0", "7"}, "1"},
      {{"5", "0", "1"}, "0"},  // anything modulo 1 is 0, x^0 too
      {{"123", "456", "1"}, "0"},
      {{"0", "5", "7"}, "0"},
      {{"0x0", "0x0", "0x3"}, "0x1"},
      {{"10", "3", "1000"}, "0"},
  };
  for (const auto &c : cases) {
    const ToolResult r = Run(Words({"powmod"}, c.args));
    EXPECT_EQ(r.out, c.out + "\n") << c.args[0] << " " << c.args[1] << " " << c.args[2];
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

std::string Text(const mpz_t n, int base) {
  // mpz_sizeinbase leaves out the sign and the closing NUL, and mpz_get_str needs room for both.
  std::vector<char> digits(mpz_sizeinbase(n, base) + 2);
  mpz_get_str(digits.data(), base, n);
  // Base 16 gives lower-case digits, so the tool's hex output has to be lower case to compare
  // equal.
  return (base == 16 ? "0x" : "") + std::string(digits.data());
}

// Random numbers of these sizes, odd and even moduli, bases above and below
// the modulus, written in decimal and in hex, up to 8192 bits each.
TEST_F(PowmodCommand, AgreesWithGmp) {
  struct {
    // Upper bounds for the base and the exponent, which may come out shorter, but the exact length
    // of the modulus.
    int base_bits, exponent_bits, modulus_bits;
    bool odd;
  } const shapes[] = {{60, 64, 64, true},       {1000, 300, 1000, false},  {8192, 100, 100, true},
                      {4096, 4096, 4096, true}, {8192, 8192, 8192, false}, {8192, 520, 8192, true}};
  gmp_randstate_t random;
  gmp_randinit_default(random);
  // A fixed seed gives the same numbers on every run, so a failure can be repeated.
  gmp_randseed_ui(random, 8);
  mpz_t base, exponent, modulus, expected;
  mpz_inits(base, exponent, modulus, expected, nullptr);
  for (const auto &s : shapes) {
    mpz_urandomb(base, random, s.base_bits);
    mpz_urandomb(exponent, random, s.exponent_bits);
    mpz_urandomb(modulus, random, s.modulus_bits);
    // Forces the top bit, which makes the modulus exactly as long as the shape says and never 0;
    // mpz_powm would divide by zero otherwise.
    mpz_setbit(modulus, s.modulus_bits - 1);
    if (s.odd) mpz_setbit(modulus, 0);
    if (!s.odd) mpz_clrbit(modulus, 0);
    mpz_powm(expected, base, exponent, modulus);
    // Both notations carry the same numbers, so one GMP result serves for the two runs.
    for (int radix : {10, 16}) {
      const ToolResult r =
          Run({"powmod", Text(base, radix), Text(exponent, radix), Text(modulus, radix)});
      EXPECT_EQ(r.out, Text(expected, radix) + "\n")
          << s.modulus_bits << "-bit modulus, radix " << radix;
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
  mpz_clears(base, exponent, modulus, expected, nullptr);
  gmp_randclear(random);
}

TEST_F(PowmodCommand, RefusesBadNumbers) {
  const std::string too_big = "1" + std::string(2048, '0');  // 0x1 then 8192 zero bits
  mpz_t two_to_8192;
  mpz_init(two_to_8192);
  mpz_ui_pow_ui(two_to_8192, 2, 8192);
  // 2^8192 has 8193 bits, the smallest number that is too long; one less is the largest that fits.
  // Both are kept as text, so the GMP number can be cleared before the runs.
  const std::string too_big_decimal = Text(two_to_8192, 10);
  mpz_sub_ui(two_to_8192, two_to_8192, 1);
  const std::string largest = Text(two_to_8192, 10);
  mpz_clear(two_to_8192);
  // The largest number is all one bits, so modulo 16 it leaves 15. The answer is in hex because
  // the modulus is.
  EXPECT_EQ(Run({"powmod", largest, "1", "0x10"}).out, "0xf\n");
  ExpectRefused({"powmod", "12a", "1", "7"}, "BASE is not a decimal or 0x-hex number: '12a'");
  ExpectRefused({"powmod", "2", "1.5", "7"}, "EXPONENT is not a decimal or 0x-hex number");
  ExpectRefused({"powmod", "2", "3", ""}, "MODULUS is not a decimal or 0x-hex number: ''");
  ExpectRefused({"powmod", "0x", "3", "7"}, "BASE is not a decimal or 0x-hex number: '0x'");
  ExpectRefused({"powmod", "0xfg", "3", "7"}, "'0xfg'");
  // The "--" keeps -5 from being read as an option, so that it is refused as a number.
  ExpectRefused({"powmod", "--", "-5", "3", "7"}, "BASE is not a decimal or 0x-hex number: '-5'");
  ExpectRefused({"powmod", "2", "0x" + too_big, "7"}, "EXPONENT has more than 8192 bits");
  ExpectRefused({"powmod", too_big_decimal, "3", "7"}, "BASE has more than 8192 bits");
  ExpectRefused({"powmod", "2", "3", "0"}, "MODULUS is 0");
  ExpectRefused({"powmod", "2", "3", "0x000"}, "MODULUS is 0");
  ExpectRefused({"powmod", "2", "3"}, "expected BASE EXPONENT MODULUS");
}

}  // namespace
}  // namespace quorlin_test
