#include <cstring>
#include <initializer_list>
#include <utility>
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

// An input and what it was like when it was opened.
struct Input {
  std::string path;
  File file;
  InputState state;
  explicit Input(const std::string &p) : path(p), file(OpenInput(p)), state(StateOf(Fd())) {}
  int Fd() const { return fileno(file.get()); }
  int64_t Size() const { return state.regular ? state.size : -1; }  // -1: not known ahead
};

// An answer read from a file that changed meanwhile tells about neither of
// its contents: an error instead, whatever the answer was.
int Checked(int answer, std::initializer_list<const Input *> inputs) {
  for (const Input *input : inputs) ExpectUnchanged(input->Fd(), input->path, input->state);
  return answer;
}

// Compares chunk by chunk, so files of any size take little memory and a
// difference near the start ends the work early.
int CompareChunks(const Input &a_input, const Input &b_input) {
  const std::string &a_path = a_input.path, &b_path = b_input.path;
  const File &a = a_input.file, &b = b_input.file;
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

int CompareWhole(const std::string &a_path, const std::string &b_path) {
  const Input a(a_path), b(b_path);
  if (a.Size() >= 0 && b.Size() >= 0 && a.Size() != b.Size()) return kDifferent;
  return Checked(CompareChunks(a, b), {&a, &b});
}

bool SelectsAny(const Bytes &mask, size_t length) {
  for (size_t i = 0; i < length / 8; ++i) {
    if (mask[i] != 0) return true;
  }
  return length % 8 != 0 && (mask[length / 8] & ((1u << (length % 8)) - 1)) != 0;
}

std::string MaskTooShort(const std::string &mask_path, uint64_t mask_bytes, uint64_t length) {
  return "mask " + Quoted(mask_path) + " has " + std::to_string(mask_bytes) + " bytes; files of " +
         std::to_string(length) + " bytes need " + std::to_string((length + 7) / 8) +
         " (one bit per byte)";
}

// Piece by piece, one Function08 call per piece of the files with the piece
// of the mask that covers it, so files of any size take little memory. A mask
// too short or selecting nothing is an error rather than a quiet
// "different"; where the sizes are known that is told before any comparing.
int CompareMaskedPieces(const Input &a_input, const Input &b_input, const Input &mask_input) {
  const std::string &a_path = a_input.path, &b_path = b_input.path, &mask_path = mask_input.path;
  const File &a = a_input.file, &b = b_input.file, &mask = mask_input.file;
  const int64_t a_size = a_input.Size(), b_size = b_input.Size();
  const int64_t mask_size = mask_input.Size();
  for (const auto &[path, size] : {std::pair{&a_path, a_size}, std::pair{&b_path, b_size}}) {
    if (size > 0 && static_cast<uint64_t>(size) > kMaxCount32) {
      throw InputError(Quoted(*path) + " has more than " + std::to_string(kMaxCount32) +
                       " bytes, the most a masked compare takes");
    }
  }
  if (a_size >= 0 && b_size >= 0 && a_size != b_size) return kDifferent;
  const int64_t known = a_size >= 0 ? a_size : b_size;
  if (known >= 0 && mask_size >= 0 && mask_size < (known + 7) / 8) {
    throw InputError(
        MaskTooShort(mask_path, static_cast<uint64_t>(mask_size), static_cast<uint64_t>(known)));
  }
  // Pieces of whole mask words: Function08 reads the mask in 32-bit words.
  static_assert(kChunkBytes % 32 == 0, "a piece starts at a mask word");
  Bytes a_piece(kChunkBytes), b_piece(kChunkBytes), mask_piece(kChunkBytes / 8);
  std::vector<uint32_t> words(kChunkBytes / 32);
  uint64_t length = 0, mask_bytes = 0;
  bool any = false;
  for (;;) {
    const size_t na = ReadUpTo(a.get(), a_path, a_piece.data(), kChunkBytes);
    const size_t nb = ReadUpTo(b.get(), b_path, b_piece.data(), kChunkBytes);
    if (na != nb) return kDifferent;
    length += na;
    if (length > kMaxCount32) {
      throw InputError("the files have more than " + std::to_string(kMaxCount32) +
                       " bytes, the most a masked compare takes");
    }
    const size_t needed = (na + 7) / 8;
    const size_t got = ReadUpTo(mask.get(), mask_path, mask_piece.data(), needed);
    mask_bytes += got;
    if (got < needed) throw InputError(MaskTooShort(mask_path, mask_bytes, length));
    if (SelectsAny(mask_piece, na)) {
      any = true;
      std::memset(words.data(), 0, words.size() * 4);
      std::memcpy(words.data(), mask_piece.data(), needed);
      if (Function08(a_piece.data(), b_piece.data(), static_cast<uint32_t>(na), words.data()) !=
          1) {
        return kDifferent;
      }
    }
    if (na < kChunkBytes) break;
  }
  if (!any) {
    throw InputError("mask " + Quoted(mask_path) + " selects none of the " +
                     std::to_string(length) + " bytes");
  }
  return kEqual;
}

int CompareMasked(const std::string &a_path, const std::string &b_path,
                  const std::string &mask_path) {
  const Input a(a_path), b(b_path), mask(mask_path);
  return Checked(CompareMaskedPieces(a, b, mask), {&a, &b, &mask});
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
