#include <cinttypes>
#include <cstring>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// Searches the input one window at a time, each window starting with the
// last pattern length - 1 bytes of the one before, so an occurrence across
// two windows is found and inputs of any size (beyond Function01's signed
// 32-bit lengths, from pipes too) are searched; offsets are 64-bit.
int64_t FindInWindows(const Bytes &pattern, const std::string &path, const File &file) {
  const size_t keep = pattern.size() - 1;
  Bytes window(keep + kChunkBytes);
  size_t held = 0;     // bytes kept from the window before
  uint64_t start = 0;  // input offset of window[0]
  for (;;) {
    const size_t got = ReadUpTo(file.get(), path, window.data() + held, kChunkBytes);
    const size_t length = held + got;
    const int32_t at = Function01(window.data(), pattern.data(), static_cast<int32_t>(length),
                                  static_cast<int32_t>(pattern.size()));
    if (at >= 0) return static_cast<int64_t>(start + static_cast<uint64_t>(at));
    if (got < kChunkBytes) return -1;
    std::memmove(window.data(), window.data() + length - keep, keep);
    start += length - keep;
    held = keep;
  }
}

}  // namespace

int RunFind(const Args &args) {
  const Parsed parsed = ParseOptions(args, {{"--hex", false}});
  ExpectOperands(parsed, 1, 2, "PATTERN [FILE]");
  const Bytes pattern = PatternArgument(parsed.operands[0], Has(parsed, "--hex"), "pattern");
  if (pattern.size() > kChunkBytes) {
    throw InputError("pattern longer than " + std::to_string(kChunkBytes) + " bytes");
  }
  const std::string path = parsed.operands.size() > 1 ? parsed.operands[1] : "-";
  const File file = OpenInput(path);
  const InputState before = StateOf(fileno(file.get()));
  const int64_t at = FindInWindows(pattern, path, file);
  // An offset in a file that changed meanwhile may hold neither content's bytes.
  ExpectUnchanged(fileno(file.get()), path, before);
  if (at < 0) return 1;
  std::printf("%" PRId64 "\n", at);
  return 0;
}

}  // namespace quorlin_tool
