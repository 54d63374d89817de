/*
 * Searches a string for a pattern by handing both to Function09 in length-prefixed buffers, then
 * prints the position and turns it into an exit status.
 */
#include <algorithm>
#include <cstring>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// Function09's strings: the signed 32-bit length in the 4 bytes before the text.
Bytes LengthPrefixed(const Bytes &text) {
  Bytes prefixed(4 + text.size());
  const int32_t length = static_cast<int32_t>(text.size());
  std::memcpy(prefixed.data(), &length, 4);
  std::copy(text.begin(), text.end(), prefixed.begin() + 4);
  return prefixed;
}

}  // namespace

int RunPos(const Args &args) {
  const Parsed parsed = ParseOptions(args, {{"--hex", false}});
  ExpectOperands(parsed, 2, 2, "PATTERN STRING");
  const bool hex = Has(parsed, "--hex");
  const std::string &string = parsed.operands[1];
  const Bytes pattern = LengthPrefixed(PatternArgument(parsed.operands[0], hex, "pattern"));
  const Bytes searched =
      LengthPrefixed(hex ? ParseHexBytes(string, "string") : Bytes(string.begin(), string.end()));
  // Each pointer skips the 4 prefix bytes to the text, and both buffers must outlive the call.
  const int32_t position = Function09(pattern.data() + 4, searched.data() + 4);
  std::printf("%d\n", position);
  // A position of 0 or less is still printed, but exits with 1, so scripts can test the status
  // alone.
  return position > 0 ? 0 : 1;
}

}  // namespace quorlin_tool
