/*
 * Splits a subcommand's arguments into an option map and operands, and turns single strings into
 * checked numbers or bytes. ParseOptions runs first; Has and ExpectOperands read the Parsed it
 * returns, and the value parsers then take strings out of it, with `what` naming the value in
 * error text. No state is kept between calls, and input that breaks a rule leaves through an
 * InputError instead of a special return value.
 */
#include "tool/options.h"

namespace quorlin_tool {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result points into the array behind `known`, which lives only as long as the caller's list,
// so it must not be stored in Parsed.
const KnownOption *FindKnown(std::initializer_list<KnownOption> known, const std::string &name) {
  for (const KnownOption &option : known) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

Parsed ParseOptions(const Args &args, std::initializer_list<KnownOption> known) {
  Parsed parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--") {
      parsed.operands.insert(parsed.operands.end(), args.begin() + i + 1, args.end());
      break;
    }
    // The length test makes an empty argument an operand too, while "-5" goes on to the option
    // lookup.
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    // Without '=', `equals` is npos and the whole argument is the name. Only the first '=' splits:
    // "--operand=a=b" carries "a=b".
    const std::string name = arg.substr(0, equals);
    const KnownOption *option = FindKnown(known, name);
    if (option == nullptr) {
      throw InputError("unknown option '" + name +
                       "' (put -- before an operand that starts with -)");
    }
    if (!option->takes_value) {
      if (equals != std::string::npos) throw InputError(name + " takes no value");
      parsed.options[name] = "";
    } else if (equals != std::string::npos) {
      parsed.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like, even "--"; a repeated option keeps
      // the last value.
      parsed.options[name] = args[++i];
    } else {
      throw InputError(name + " needs a value");
    }
  }
  return parsed;
}

bool Has(const Parsed &parsed, const char *name) { return parsed.options.count(name) != 0; }

void ExpectOperands(const Parsed &parsed, size_t least, size_t most, const char *synopsis) {
  const size_t n = parsed.operands.size();
  if (n >= least && n <= most) return;
  throw InputError(std::string("expected ") + synopsis + ", got " + std::to_string(n) +
                   (n == 1 ? " argument" : " arguments"));
}

uint64_t ParseDecimal(const std::string &text, uint64_t least, uint64_t most,
                      const std::string &what) {
  const std::string range =
      " (a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ")";
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw InputError(what + " '" + text + "' is not a number" + range);
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so value never wraps: with most 255 and value 25, digit 5 passes
    // (25 > 25 is false) and 6 fails (25 > 24).
    if (value > (most - digit) / 10) throw InputError(what + " " + text + " is too large" + range);
    value = value * 10 + digit;
  }
  if (text.empty()) throw InputError(what + " '' is not a number" + range);
  if (value < least) throw InputError(what + " " + text + " is too small" + range);
  return value;
}

Bytes ParseHexBytes(const std::string &text, const std::string &what) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  // Catches a bad pair and an odd last digit alike: "abc" yields 1 byte, and 2 != 3. Empty text
  // passes with no bytes.
  if (bytes.size() * 2 != text.size()) {
    throw InputError(what + " is not bytes in hex (pairs of digits 0-9, a-f): '" + text + "'");
  }
  return bytes;
}

uint64_t ParseHexNumber(const std::string &text, unsigned bytes, const std::string &what) {
  const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = prefixed ? text.substr(2) : text;
  uint64_t value = 0;
  bool fits = true;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) throw InputError(what + " is not a hex number: '" + text + "'");
    // The next shift would drop set top bits. Throwing waits until after the loop, so a later bad
    // digit is reported as malformed first.
    if (value >> 60 != 0) fits = false;
    value = value << 4 | static_cast<uint64_t>(d);
  }
  if (digits.empty()) throw InputError(what + " is not a hex number: '" + text + "'");
  // Shifting a 64-bit value by 64 is undefined, hence the bytes < 8 guard.
  if (bytes < 8 && value >> (8 * bytes) != 0) fits = false;
  if (!fits) {
    throw InputError(what + " " + text + " does not fit in " + std::to_string(bytes) +
                     (bytes == 1 ? " byte" : " bytes"));
  }
  return value;
}

Bytes PatternArgument(const std::string &text, bool hex, const std::string &what) {
  Bytes bytes = hex ? ParseHexBytes(text, what) : Bytes(text.begin(), text.end());
  if (bytes.empty()) throw InputError("empty " + what);
  return bytes;
}

}  // namespace quorlin_tool
