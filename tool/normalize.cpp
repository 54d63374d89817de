#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// What Function02 fills: 500 line buffers of a 32-bit length and at least
// 255 text bytes each, and a line-start table of 500 entries.
constexpr size_t kLines = 500;
constexpr size_t kLineBytes = 4 + 256;

struct Normalized {
  std::vector<std::string> lines;
  std::vector<uint32_t> line_starts;  // one per line, then the total
  uint32_t total;
};

Normalized Normalize(const Bytes &input, uint32_t capacity) {
  Bytes output(capacity), line_space(kLines * kLineBytes);
  std::vector<uint8_t *> lines(kLines);
  for (size_t j = 0; j < kLines; ++j) lines[j] = &line_space[j * kLineBytes + 4];
  std::vector<uint32_t> starts(kLines);
  uint32_t count = 0, total = 0;  // a call that gets its buffer never leaves count 0
  const uint32_t status = Function02(output.data(), input.data(), starts.data(), lines.data(),
                                     &count, &total, static_cast<uint32_t>(input.size()), capacity);
  if (status != 0 && count == 0) {
    throw InputError("the memory library could not give a work buffer of " +
                     std::to_string(capacity) + " bytes (status " + std::to_string(status) + ")");
  }
  if (status != 0) {
    throw InputError("the memory library could not take the work buffer back (status " +
                     std::to_string(status) + ")");
  }
  Normalized result{{}, std::vector<uint32_t>(starts.begin(), starts.begin() + count + 1), total};
  for (uint32_t j = 0; j < count; ++j) {
    uint32_t length;
    std::memcpy(&length, lines[j] - 4, 4);
    result.lines.emplace_back(reinterpret_cast<const char *>(lines[j]), length);
  }
  return result;
}

std::string JsonString(const std::string &text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void PrintJson(const Normalized &n) {
  std::string lines, starts;
  for (const std::string &line : n.lines) lines += (lines.empty() ? "" : ", ") + JsonString(line);
  for (uint32_t start : n.line_starts) {
    starts += (starts.empty() ? "" : ", ") + std::to_string(start);
  }
  std::printf("{\"lines\": [%s], \"line_starts\": [%s], \"total\": %u}\n", lines.c_str(),
              starts.c_str(), n.total);
}

}  // namespace

int RunNormalize(const Args &args) {
  const Parsed parsed = ParseOptions(args, {{"--capacity", true}, {"--json", false}});
  ExpectOperands(parsed, 0, 1, "[FILE]");
  const Bytes input = ReadAll(parsed.operands.empty() ? "-" : parsed.operands[0], kMaxCount32,
                              "the most Function02 takes in one call");
  // By default the whole input takes part (capacity 0 would do nothing at all).
  const uint32_t capacity =
      Has(parsed, "--capacity")
          ? static_cast<uint32_t>(
                ParseDecimal(parsed.options.at("--capacity"), 1, kMaxCount32, "--capacity"))
          : static_cast<uint32_t>(input.empty() ? 1 : input.size());
  const Normalized result = Normalize(input, capacity);
  if (Has(parsed, "--json")) {
    PrintJson(result);
  } else {
    for (const std::string &line : result.lines) std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace quorlin_tool
