#include <cstdio>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// The whole file in one Function03 call: the two lanes restart from the
// running value at every call, so pieces would give another value.
uint32_t FileValue(const std::string &path, uint32_t init) {
  const Bytes data = ReadAll(path, kMaxCount32, "the most Function03 takes in one call");
  uint32_t running = init;
  Function03(&running, data.data(), static_cast<uint32_t>(data.size()));
  return running;
}

}  // namespace

// Like the *sum tools: one "value  name" line per file, and a file that
// cannot be read is reported and skipped, the others still done. Each line
// is flushed as it is made, so output that cannot be written stops the
// command at the first file, with one message.
int RunCrc(const Args &args) {
  const Parsed parsed = ParseOptions(args, {{"--init", true}});
  const uint32_t init =
      Has(parsed, "--init")
          ? static_cast<uint32_t>(ParseHexNumber(parsed.options.at("--init"), 4, "--init value"))
          : 0;
  const Args files = parsed.operands.empty() ? Args{"-"} : parsed.operands;
  int status = 0;
  for (const std::string &file : files) {
    uint32_t value;
    try {
      value = FileValue(file, init);
    } catch (const InputError &e) {
      status = UsageError(std::string("crc: ") + e.what());
      continue;
    }
    std::printf("%08x  %s\n", value, IsStandardStream(file) ? "-" : file.c_str());
    FlushStandardOutput();
  }
  return status;
}

}  // namespace quorlin_tool
