// Command-line options and the values they carry. Failures throw InputError.
#ifndef QUORLIN_TOOL_OPTIONS_H
#define QUORLIN_TOOL_OPTIONS_H

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "tool/commands.h"
#include "tool/io.h"

namespace quorlin_tool {

struct KnownOption {
  const char *name;  // "--mask"
  bool takes_value;
};

struct Parsed {
  std::map<std::string, std::string> options;  // a flag maps to ""
  Args operands;
};

// Options come before, between or after the operands, as "--name VALUE" or
// "--name=VALUE"; "--" ends them, and "-" is an operand (standard input).
Parsed ParseOptions(const Args &args, std::initializer_list<KnownOption> known);

bool Has(const Parsed &parsed, const char *name);

// Fails unless there are from `least` to `most` operands; `synopsis` names them.
void ExpectOperands(const Parsed &parsed, size_t least, size_t most, const char *synopsis);

// A decimal whole number from least to most.
uint64_t ParseDecimal(const std::string &text, uint64_t least, uint64_t most,
                      const std::string &what);

// Raw bytes written as pairs of hex digits ("00ff41").
Bytes ParseHexBytes(const std::string &text, const std::string &what);

// A hex number, with or without "0x", that fits in `bytes` bytes.
uint64_t ParseHexNumber(const std::string &text, unsigned bytes, const std::string &what);

// A search pattern: the argument's bytes, or with --hex the bytes it spells.
// Fails for an empty pattern.
Bytes PatternArgument(const std::string &text, bool hex, const std::string &what);

}  // namespace quorlin_tool

#endif
