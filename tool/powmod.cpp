#include <cstdio>
#include <string>
#include <vector>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// Function05's numbers: 256 32-bit words, least significant first.
constexpr size_t kWords = 256;
constexpr int kBits = 32 * kWords;
using Number = std::vector<uint32_t>;

struct ParsedNumber {
  Number value;
  bool hex;  // written as 0x...
};

// value = value * factor + add; false when the result needs more than kBits.
bool MultiplyAdd(Number &value, uint32_t factor, uint32_t add) {
  uint64_t carry = add;
  for (uint32_t &word : value) {
    const uint64_t product = uint64_t{word} * factor + carry;
    word = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  return carry == 0;
}

// value /= divisor; gives the remainder.
uint32_t DivideSmall(Number &value, uint32_t divisor) {
  uint64_t remainder = 0;
  for (size_t i = kWords; i-- > 0;) {
    const uint64_t part = remainder << 32 | value[i];
    value[i] = static_cast<uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  return static_cast<uint32_t>(remainder);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ParsedNumber ParseNumber(const std::string &text, const char *what) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const auto malformed = [&] {
    return InputError(std::string(what) + " is not a decimal or 0x-hex number: '" + text + "'");
  };
  if (digits.empty()) throw malformed();
  Number value(kWords, 0);
  for (char c : digits) {
    const int d = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) throw malformed();
    if (!MultiplyAdd(value, hex ? 16 : 10, static_cast<uint32_t>(d))) {
      throw InputError(std::string(what) + " has more than " + std::to_string(kBits) + " bits");
    }
  }
  return {value, hex};
}

// True when n equals the one-word value `small`.
bool Equals(const Number &n, uint32_t small) {
  for (size_t i = 1; i < kWords; ++i) {
    if (n[i] != 0) return false;
  }
  return n[0] == small;
}

uint32_t BitLength(const Number &n) {
  for (size_t i = kWords; i-- > 0;) {
    for (int bit = 31; bit >= 0; --bit) {
      if (n[i] >> bit & 1) return static_cast<uint32_t>(32 * i + bit + 1);
    }
  }
  return 0;
}

std::string Format(Number n, bool hex) {
  std::string digits;
  const uint32_t base = hex ? 16 : 10;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[DivideSmall(n, base)]);
  } while (!Equals(n, 0));
  return hex ? "0x" + digits : digits;
}

}  // namespace

int RunPowmod(const Args &args) {
  const Parsed parsed = ParseOptions(args, {});
  ExpectOperands(parsed, 3, 3, "BASE EXPONENT MODULUS");
  const ParsedNumber base = ParseNumber(parsed.operands[0], "BASE");
  const ParsedNumber exponent = ParseNumber(parsed.operands[1], "EXPONENT");
  const ParsedNumber modulus = ParseNumber(parsed.operands[2], "MODULUS");
  // Function05 answers base^E mod 2^8192 for a zero modulus: no remainder.
  if (Equals(modulus.value, 0)) throw InputError("MODULUS is 0");
  Number result(kWords, 0);
  // At least one exponent bit: with none set the result is 1.
  const uint32_t bit_count = BitLength(exponent.value) > 0 ? BitLength(exponent.value) : 1;
  Function05(bit_count, modulus.value.data(), exponent.value.data(), base.value.data(),
             result.data());
  // Function05 gives 1 for E = 0 whatever the modulus; modulo 1 that is 0.
  if (Equals(modulus.value, 1)) result.assign(kWords, 0);
  std::printf("%s\n", Format(result, base.hex || exponent.hex || modulus.hex).c_str());
  return 0;
}

}  // namespace quorlin_tool
