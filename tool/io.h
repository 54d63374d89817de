// Reading the subcommands' inputs and writing their results. Every failure
// throws InputError with one line that names the file and what was wrong;
// main() prints it and exits with status 2.
#ifndef QUORLIN_TOOL_IO_H
#define QUORLIN_TOOL_IO_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorlin_tool {

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// Inputs too large for one call are read this many bytes at a time.
constexpr size_t kChunkBytes = size_t{4} << 20;

// The most bytes an export with an unsigned 32-bit count takes in one call.
constexpr uint64_t kMaxCount32 = UINT32_MAX;

// "-" (or an empty name) is standard input.
bool IsStandardStream(const std::string &path);

// The name of a file in messages: 'name', or standard input.
std::string Quoted(const std::string &path);

struct CloseFile {
  void operator()(std::FILE *file) const;  // leaves the standard streams open
};
using File = std::unique_ptr<std::FILE, CloseFile>;

File OpenInput(const std::string &path);

// The file's size when it is a regular file, else -1 (a pipe, a terminal).
int64_t RegularFileSize(std::FILE *file);

// Reads until n bytes have arrived or the input ends; returns how many came.
size_t ReadUpTo(std::FILE *file, const std::string &path, uint8_t *buffer, size_t n);

// The whole content of path. When it holds more than `limit` bytes, fails
// with a message that gives the limit and `why` (the data is never cut).
Bytes ReadAll(const std::string &path, uint64_t limit, const std::string &why);

// Writes data to path, or to standard output for "-" or an empty name. A file
// is replaced only once the whole result is written: the data goes to a new
// temporary file in the same folder, which is then renamed over path. On any
// failure path is left as it was and the temporary file is removed.
void WriteOutput(const std::string &path, const Bytes &data);

}  // namespace quorlin_tool

#endif
