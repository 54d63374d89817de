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
constexpr size_t kLines = QUORLIN_NORMALIZE_LINE_BUFFERS;
constexpr size_t kLineBytes = 4 + 256;

struct Normalized {
  std::vector<std::string> lines;
  std::vector<uint32_t> line_starts;  // one per line, then the total
  uint32_t total;
};

Normalized Normalize(const uint8_t *input, size_t length, uint32_t capacity) {
  Bytes output(capacity), line_space(kLines * kLineBytes);
  std::vector<uint8_t *> lines(kLines);
  for (size_t j = 0; j < kLines; ++j) lines[j] = &line_space[j * kLineBytes + 4];
  std::vector<uint32_t> starts(kLines);
  uint32_t count = 0, total = 0;  // a call that gets its buffer never leaves count 0
  const uint32_t status = Function02(output.data(), input, starts.data(), lines.data(), &count,
                                     &total, static_cast<uint32_t>(length), capacity);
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

// Where the text was cut, when a limit left some of it out.
struct Cut {
  const char *by;  // "lines", "capacity", or nullptr when nothing was left out
  uint64_t after;  // the input bytes before the first one left out
};

// Whether any character of these bytes would be delivered on its own.
bool KeepsAny(const uint8_t *input, size_t length) {
  if (length == 0) return false;
  return Normalize(input, length, static_cast<uint32_t>(length)).total > 0;
}

// Function02 does not say where it stopped, so it is found from the outside:
// the shortest prefix of the input that gives the same lines ends where the
// walk stopped, and the text was cut when what follows would have given
// characters. Only a result with every line in use can have hit the line
// limit, so an ordinary text costs nothing more.
Cut FindCut(const Bytes &input, uint32_t capacity, const Normalized &result) {
  const size_t taken = input.size() < capacity ? input.size() : capacity;
  if (result.lines.size() == QUORLIN_NORMALIZE_MAX_LINES) {
    const auto same = [&](size_t prefix) {
      const uint32_t room = static_cast<uint32_t>(prefix == 0 ? 1 : prefix);
      return Normalize(input.data(), prefix, room).lines == result.lines;
    };
    // The walk usually stops far before the end of a long input: widen the
    // range by doubling from a small prefix, then halve it.
    size_t low = 0, high = 4096;  // high gives the same lines, low - 1 does not
    while (high < taken && !same(high)) {
      low = high + 1;
      high *= 2;
    }
    if (high > taken) high = taken;
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (same(middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    if (KeepsAny(input.data() + high, input.size() - high)) return {"lines", high};
  }
  if (taken < input.size() && KeepsAny(input.data() + taken, input.size() - taken)) {
    return {"capacity", taken};
  }
  return {nullptr, 0};
}

std::string JsonString(const std::string &text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void PrintJson(const Normalized &n, const Cut &cut, size_t input_bytes) {
  std::string lines, starts;
  for (const std::string &line : n.lines) lines += (lines.empty() ? "" : ", ") + JsonString(line);
  for (uint32_t start : n.line_starts) {
    starts += (starts.empty() ? "" : ", ") + std::to_string(start);
  }
  std::string cut_field;
  if (cut.by != nullptr) {
    cut_field = std::string(", \"cut\": {\"by\": \"") + cut.by +
                "\", \"after\": " + std::to_string(cut.after) +
                ", \"of\": " + std::to_string(input_bytes) + "}";
  }
  std::printf("{\"lines\": [%s], \"line_starts\": [%s], \"total\": %u%s}\n", lines.c_str(),
              starts.c_str(), n.total, cut_field.c_str());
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
  const Normalized result = Normalize(input.data(), input.size(), capacity);
  const Cut cut = FindCut(input, capacity, result);
  if (Has(parsed, "--json")) {
    PrintJson(result, cut, input.size());
  } else {
    for (const std::string &line : result.lines) std::printf("%s\n", line.c_str());
  }
  // A note, not an error: the lines are what Function02 gives. Told after
  // the lines, so that it follows them on a terminal.
  if (cut.by != nullptr) {
    FlushStandardOutput();
    const std::string limit =
        std::string(cut.by) == "lines"
            ? "the " + std::to_string(QUORLIN_NORMALIZE_MAX_LINES) + "-line limit"
            : "the capacity of " + std::to_string(capacity) + " bytes";
    std::fprintf(stderr,
                 "quorlin: normalize: %s ends the text after %llu of %zu input bytes; the rest "
                 "is left out\n",
                 limit.c_str(), static_cast<unsigned long long>(cut.after), input.size());
  }
  return 0;
}

}  // namespace quorlin_tool
