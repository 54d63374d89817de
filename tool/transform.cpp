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
  QuorlinOperation index;
  Operand operand;  // what --operand gives: an element value, a rotate count, nothing
};

const Operation kOperations[] = {
    {"xor", QUORLIN_XOR, Operand::kValue},  {"add", QUORLIN_ADD, Operand::kValue},
    {"sub", QUORLIN_SUB, Operand::kValue},  {"rol", QUORLIN_ROL, Operand::kRotate},
    {"ror", QUORLIN_ROR, Operand::kRotate}, {"neg", QUORLIN_NEG, Operand::kNone},
    {"not", QUORLIN_NOT, Operand::kNone},   {"inc", QUORLIN_INC, Operand::kNone},
    {"dec", QUORLIN_DEC, Operand::kNone},
};

// Function07 takes the rotate count modulo 32 at every width, so a larger
// count would rotate 8-byte elements by less than asked: refused instead.
constexpr uint64_t kRotateLimit = 32;

const std::string &Required(const Parsed &parsed, const char *name) {
  const auto found = parsed.options.find(name);
  if (found == parsed.options.end()) throw InputError(std::string("needs ") + name);
  return found->second;
}

const Operation &FindOperation(const std::string &name) {
  for (const Operation &op : kOperations) {
    if (strcasecmp(name.c_str(), op.name) == 0) return op;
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

// The input is transformed one piece at a time, each a whole number of
// elements of every width, so a file of any size takes a few MiB. OUT is a
// temporary file until the last piece is written (see Output), so it is
// replaced only by the whole result of an input that stayed as it was, and
// IN may be OUT.
int RunTransform(const Args &args) {
  const Parsed parsed = ParseOptions(
      args, {{"--op", true}, {"--width", true}, {"--operand", true}, {"--hex", false}});
  ExpectOperands(parsed, 0, 2, "[IN [OUT]]");
  const Operation &op = FindOperation(Required(parsed, "--op"));
  const uint32_t width = Width(Required(parsed, "--width"));
  const Bytes operand = OperandBytes(parsed, op, width);
  const std::string in = parsed.operands.empty() ? "-" : parsed.operands[0];
  const std::string out_path = parsed.operands.size() < 2 ? "-" : parsed.operands[1];
  static_assert(kChunkBytes % 8 == 0, "pieces hold whole elements of every width");
  const File input = OpenInput(in);
  const auto too_large = [&] {
    return InputError(Quoted(in) + " has more than " + std::to_string(kMaxCount32) +
                      " bytes, the most the transform takes");
  };
  const InputState before = StateOf(fileno(input.get()));
  if (before.size > 0 && static_cast<uint64_t>(before.size) > kMaxCount32) throw too_large();
  Output out(out_path);
  Bytes piece(kChunkBytes);
  uint64_t done = 0;
  for (;;) {
    const size_t got = ReadUpTo(input.get(), in, piece.data(), piece.size());
    done += got;
    if (done > kMaxCount32) throw too_large();
    // In place: the bytes behind the last whole element stay as they were.
    Function07(piece.data(), piece.data(), static_cast<uint32_t>(got), operand.data(),
               QUORLIN_SELECTOR(width, op.index));
    out.Write(piece.data(), got);
    if (got < piece.size()) break;
  }
  // A file cut or grown meanwhile would give OUT a part of it, or parts of
  // two contents: OUT is then left as it was.
  ExpectUnchanged(fileno(input.get()), in, before);
  out.Commit();
  return 0;
}

}  // namespace quorlin_tool
