#include <strings.h>

#include <cstring>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

enum class Operand { kValue, kRotate, kNone };

struct Operation {
  const char *name;
  Operand operand;  // what --operand gives: an element value, a rotate count, nothing
};

// In Function07's order: operation index i + 1 is kOperations[i].
const Operation kOperations[] = {
    {"xor", Operand::kValue},  {"add", Operand::kValue},  {"sub", Operand::kValue},
    {"rol", Operand::kRotate}, {"ror", Operand::kRotate}, {"neg", Operand::kNone},
    {"not", Operand::kNone},   {"inc", Operand::kNone},   {"dec", Operand::kNone},
};

// Function07 takes the rotate count modulo 32 at every width, so a larger
// count would rotate 8-byte elements by less than asked: refused instead.
constexpr uint64_t kRotateLimit = 32;

const std::string &Required(const Parsed &parsed, const char *name) {
  const auto found = parsed.options.find(name);
  if (found == parsed.options.end()) throw InputError(std::string("needs ") + name);
  return found->second;
}

uint32_t OperationIndex(const std::string &name) {
  for (uint32_t i = 0; i < sizeof kOperations / sizeof kOperations[0]; ++i) {
    if (strcasecmp(name.c_str(), kOperations[i].name) == 0) return i + 1;
  }
  throw InputError("unknown operation '" + name +
                   "' (xor, add, sub, rol, ror, neg, not, inc or dec)");
}

uint32_t Width(const std::string &text) {
  for (const char *width : {"1", "2", "4", "8"}) {
    if (text == width) return static_cast<uint32_t>(text[0] - '0');
  }
  throw InputError("unknown width '" + text + "' (1, 2, 4 or 8 bytes)");
}

// The operand's bytes as Function07 reads them: little-endian, w bytes for a
// value, one byte for a rotate count. With --hex they are given as they lie
// in memory, else as a hex number.
Bytes OperandBytes(const Parsed &parsed, const Operation &op, uint32_t width) {
  const bool given = Has(parsed, "--operand");
  if (op.operand == Operand::kNone) {
    if (given) throw InputError(std::string(op.name) + " takes no --operand");
    return Bytes(8, 0);
  }
  const std::string &text = Required(parsed, "--operand");
  const unsigned size = op.operand == Operand::kRotate ? 1 : width;
  uint64_t value = 0;
  if (Has(parsed, "--hex")) {
    const Bytes raw = ParseHexBytes(text, "operand");
    if (raw.size() != size) {
      throw InputError("operand " + text + " is not " + std::to_string(size) +
                       (size == 1 ? " byte" : " bytes"));
    }
    for (unsigned i = 0; i < size; ++i) value |= uint64_t{raw[i]} << (8 * i);
  } else {
    value = ParseHexNumber(text, size, "operand");
  }
  if (op.operand == Operand::kRotate && value >= kRotateLimit) {
    throw InputError("rotate count " + text + " is not below 0x20 (32)");
  }
  Bytes bytes(8);
  for (unsigned i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

int RunTransform(const Args &args) {
  const Parsed parsed = ParseOptions(
      args, {{"--op", true}, {"--width", true}, {"--operand", true}, {"--hex", false}});
  ExpectOperands(parsed, 0, 2, "[IN [OUT]]");
  const uint32_t index = OperationIndex(Required(parsed, "--op"));
  const uint32_t width = Width(Required(parsed, "--width"));
  const Bytes operand = OperandBytes(parsed, kOperations[index - 1], width);
  const std::string in = parsed.operands.empty() ? "-" : parsed.operands[0];
  const std::string out = parsed.operands.size() < 2 ? "-" : parsed.operands[1];
  // In place: the bytes behind the last whole element stay as they were.
  Bytes data = ReadAll(in, kMaxCount32, "the most Function07 transforms in one call");
  Function07(data.data(), data.data(), static_cast<uint32_t>(data.size()), operand.data(),
             index << 16 | width);
  WriteOutput(out, data);
  return 0;
}

}  // namespace quorlin_tool
