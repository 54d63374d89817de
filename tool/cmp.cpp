#include <cstring>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// Exit statuses, as `cmp -s` gives them.
constexpr int kEqual = 0;
constexpr int kDifferent = 1;

// Compares chunk by chunk, so files of any size take little memory and a
// difference near the start ends the work early.
int CompareWhole(const std::string &a_path, const std::string &b_path) {
  const File a = OpenInput(a_path);
  const File b = OpenInput(b_path);
  const int64_t a_size = RegularFileSize(a.get());
  const int64_t b_size = RegularFileSize(b.get());
  if (a_size >= 0 && b_size >= 0 && a_size != b_size) return kDifferent;
  Bytes a_chunk(kChunkBytes), b_chunk(kChunkBytes);
  for (;;) {
    const size_t na = ReadUpTo(a.get(), a_path, a_chunk.data(), kChunkBytes);
    const size_t nb = ReadUpTo(b.get(), b_path, b_chunk.data(), kChunkBytes);
    if (na != nb) return kDifferent;
    // Function04 calls an empty range different; two empty files are equal.
    if (na > 0 && Function04(a_chunk.data(), b_chunk.data(), static_cast<uint32_t>(na)) == 0) {
      return kDifferent;
    }
    if (na < kChunkBytes) return kEqual;
  }
}

}  // namespace

int RunCmp(const Args &args) {
  const Parsed parsed = ParseOptions(args, {});
  ExpectOperands(parsed, 2, 2, "A B");
  const std::string &a = parsed.operands[0], &b = parsed.operands[1];
  if (IsStandardStream(a) && IsStandardStream(b)) {
    throw InputError("only one of A and B can be standard input");
  }
  return CompareWhole(a, b);
}

}  // namespace quorlin_tool
