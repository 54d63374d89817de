// Reading the subcommands' inputs and writing their results. Every failure
// throws InputError with one line that names the file and what was wrong;
// main() prints it and exits with status 2.
#ifndef QUORLIN_TOOL_IO_H
#define QUORLIN_TOOL_IO_H

#include <sys/types.h>
#include <time.h>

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

// Run first in main(): a standard stream that is closed (0<&-, >&-) gets a
// descriptor that every read and write fails on with EBADF, as on the closed
// one, so that no file the tool opens takes its place: a command that needs
// the stream then fails with "Bad file descriptor", one that does not runs
// as usual.
void GuardStandardStreams();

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

// What tells whether an input changed while it was read: a regular file's
// size and modification time. Inputs of other kinds (pipes, terminals) have
// no such state and always compare unchanged.
struct InputState {
  bool regular = false;
  int64_t size = 0;
  struct timespec modified = {};
};

InputState StateOf(int fd);

// Fails with "'path' changed while it was read: ..." when the input's size
// or modification time is no longer what `before` holds: what was read may
// be neither the old content nor the new one.
void ExpectUnchanged(int fd, const std::string &path, const InputState &before);

// Reads until n bytes have arrived or the input ends; returns how many came.
size_t ReadUpTo(std::FILE *file, const std::string &path, uint8_t *buffer, size_t n);

// The whole content of path. When it holds more than `limit` bytes, fails
// with a message that gives the limit and `why` (the data is never cut).
Bytes ReadAll(const std::string &path, uint64_t limit, const std::string &why);

// Writes data to path, or to standard output for "-" or an empty name. A file
// is replaced only once the whole result is written: the data goes to a new
// temporary file in the same folder, which is then synced and renamed over
// path. On any failure path is left as it was and the temporary file is
// removed.
void WriteOutput(const std::string &path, const Bytes &data);

// The same, piece by piece, for results too large to hold at once: Write
// each piece, then Commit. A regular file (or a new one) is written to a
// temporary file beside it, ".NAME.quorlin-tmp.XXXXXX", which Commit syncs
// to the disk and renames over it, then syncs the folder, so that after a
// crash path holds the old content or the whole new one. An Output that is
// destroyed without a Commit (an error on the way) removes the temporary
// file and leaves path as it was, and so does a SIGHUP, SIGINT, SIGQUIT,
// SIGPIPE, SIGTERM or SIGXFSZ that ends the process meanwhile (unless the
// signal was ignored when the tool started; SIGKILL cannot be caught).
// Standard output, a FIFO or a device is written as the pieces come.
class Output {
 public:
  explicit Output(const std::string &path);
  ~Output();
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  void Write(const uint8_t *data, size_t n);
  void Commit();

 private:
  void RemoveTemporary();

  std::string path_;       // as the user gave it, for messages
  std::string target_;     // the file renamed over at Commit, when temporary_ is set
  std::string temporary_;  // the file being written, removed unless committed
  int fd_ = -1;            // -1: standard output
};

// Flushes standard output. A write that failed (a full disk, a closed pipe)
// throws InputError "cannot write standard output: REASON", once: what was
// still buffered is dropped, so a later flush does not report it again.
void FlushStandardOutput();

// The same failure for a write to standard output that has just failed.
[[noreturn]] void StandardOutputFailed(int error);

}  // namespace quorlin_tool

#endif
