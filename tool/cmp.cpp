#include <cstring>
#include <vector>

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

bool SelectsAny(const Bytes &mask, size_t length) {
  for (size_t i = 0; i < length / 8; ++i) {
    if (mask[i] != 0) return true;
  }
  return length % 8 != 0 && (mask[length / 8] & ((1u << (length % 8)) - 1)) != 0;
}

// One Function08 call over the whole files: the mask is checked against
// their length first, so a mask too short or selecting nothing is an error
// rather than a quiet "different".
int CompareMasked(const std::string &a_path, const std::string &b_path,
                  const std::string &mask_path) {
  const std::string limit = "the most Function08 compares in one call";
  const Bytes a = ReadAll(a_path, kMaxCount32, limit);
  const Bytes b = ReadAll(b_path, kMaxCount32, limit);
  const Bytes mask = ReadAll(mask_path, kMaxCount32, "more than a mask can use");
  if (a.size() != b.size()) return kDifferent;
  const size_t needed = (a.size() + 7) / 8;
  if (mask.size() < needed) {
    throw InputError("mask " + Quoted(mask_path) + " has " + std::to_string(mask.size()) +
                     " bytes; files of " + std::to_string(a.size()) + " bytes need " +
                     std::to_string(needed) + " (one bit per byte)");
  }
  if (!SelectsAny(mask, a.size())) {
    throw InputError("mask " + Quoted(mask_path) + " selects none of the " +
                     std::to_string(a.size()) + " bytes");
  }
  // Function08 reads the mask in whole 32-bit words.
  std::vector<uint32_t> words((a.size() + 31) / 32);
  std::memcpy(words.data(), mask.data(), needed);
  const uint32_t length = static_cast<uint32_t>(a.size());
  return Function08(a.data(), b.data(), length, words.data()) == 1 ? kEqual : kDifferent;
}

}  // namespace

int RunCmp(const Args &args) {
  const Parsed parsed = ParseOptions(args, {{"--mask", true}});
  ExpectOperands(parsed, 2, 2, "A B");
  const std::string &a = parsed.operands[0], &b = parsed.operands[1];
  const bool masked = Has(parsed, "--mask");
  const std::string mask = masked ? parsed.options.at("--mask") : "";
  const int from_standard_input =
      IsStandardStream(a) + IsStandardStream(b) + (masked && IsStandardStream(mask));
  if (from_standard_input > 1) throw InputError("only one input can be standard input");
  return masked ? CompareMasked(a, b, mask) : CompareWhole(a, b);
}

}  // namespace quorlin_tool
