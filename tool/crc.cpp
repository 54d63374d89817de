#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "quorlin.h"
#include "tool/commands.h"
#include "tool/io.h"
#include "tool/options.h"

namespace quorlin_tool {
namespace {

// A file is read a piece at a time and the pieces' values are joined into
// the one that a single Function03 call over the whole file gives. Why that
// works: one lane from start s over k bytes m leaves s * x^(8k) + m(x) * x^32
// modulo P (MSB-first, P = x^32 + 0x04C11DB7), so a lane over m1 and then m2
// of k2 bytes is the lane over m1, times x^(8 k2), plus the lane over m2 from
// 0. Function03's value of a piece of even length is one lane from 0 over
// the XOR of its byte pairs, the start value cancelling; a piece of 2k bytes
// is then a lane of k bytes, and the values of such pieces join as any CRC's
// do. A file of odd length has one byte more in the even lane: its first
// byte, from the start value, gives step(V, b) ^ V (Function03 over that
// byte), the start of the lane over the pairs behind it, which begin at
// offset 1.

constexpr uint32_t kPolynomial = 0x04C11DB7;

// a * b modulo P, bit by bit from b's top: a few hundred instructions, a
// few per piece of a file.
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product << 1) ^ ((product >> 31) != 0 ? kPolynomial : 0);
    if ((b >> bit) & 1) product ^= a;
  }
  return product;
}

// x^k modulo P, by squaring: k is up to 4 times a file's size.
uint32_t PowerOfX(uint64_t k) {
  uint32_t power = 1, square = 2;  // x^0, x^1
  for (; k != 0; k >>= 1) {
    if (k & 1) power = MultiplyModP(power, square);
    square = MultiplyModP(square, square);
  }
  return power;
}

// What a lane over `value`'s message becomes when `bytes` bytes of data (an
// even number: bytes / 2 pair bytes) follow with the value 0.
uint32_t ShiftedPast(uint32_t value, uint64_t bytes) {
  return MultiplyModP(value, PowerOfX(4 * bytes));
}

uint32_t PieceValue(uint32_t start, const uint8_t *data, size_t bytes) {
  uint32_t running = start;
  Function03(&running, data, static_cast<uint32_t>(bytes));
  return running;
}

// The values of a run of pieces of even length, joined. Pieces of the usual
// size are shifted by a power worked out once.
class Joined {
 public:
  explicit Joined(size_t piece) : piece_(piece), piece_shift_(PowerOfX(4 * uint64_t{piece})) {}
  void Append(uint32_t piece_value, uint64_t bytes) {
    value_ = (bytes == piece_ ? MultiplyModP(value_, piece_shift_) : ShiftedPast(value_, bytes)) ^
             piece_value;
  }
  void Start(uint32_t value) { value_ = value; }
  uint32_t value() const { return value_; }

 private:
  size_t piece_;
  uint32_t piece_shift_;
  uint32_t value_ = 0;
};

// Two settings for the tests, which check the joining on small files:
// QUORLIN_CRC_PIECE_BYTES, the piece size (an even number of bytes), and
// QUORLIN_CRC_THREADS, the most threads a file is split over.
size_t Setting(const char *name, size_t fallback, uint64_t least, uint64_t most) {
  const char *text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<size_t>(ParseDecimal(text, least, most, name));
}

// 256 KiB: a piece stays in a core's L2 cache from the copy out of the page
// cache to Function03's pass over it.
constexpr size_t kPieceBytes = size_t{256} << 10;

// A thread is started for every 32 pieces (8 MiB) at least: below that it
// costs more than it saves.
constexpr uint64_t kPiecesPerThread = 32;

// Beyond eight threads the copy out of the page cache gains nothing more.
constexpr size_t kMostThreads = 8;

size_t PieceBytes() {
  const size_t piece = Setting("QUORLIN_CRC_PIECE_BYTES", kPieceBytes, 2, size_t{1} << 30);
  if (piece % 2 != 0) throw InputError("QUORLIN_CRC_PIECE_BYTES must be even");
  return piece;
}

size_t MostThreads() {
  cpu_set_t cpus;
  const size_t cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return Setting("QUORLIN_CRC_THREADS", cores < kMostThreads ? cores : kMostThreads, 1, 1024);
}

// Reads until n bytes have arrived or the input ends.
size_t ReadFull(int fd, const std::string &path, uint8_t *buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = read(fd, buffer + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// The same at an offset, leaving the file's position alone; -1 and errno on
// a failure.
ssize_t ReadFullAt(int fd, uint8_t *buffer, size_t n, uint64_t offset) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// A stream (a pipe, a terminal, a device) tells its length only at its end,
// and the pairs begin at offset 0 when it is even and at offset 1 when it is
// odd: both joins are kept, each over every piece, and the end picks one.
// buffer[0] holds the byte before the piece, which the pairs from offset 1
// take with the piece's first byte.
uint32_t StreamValue(int fd, const std::string &path, uint32_t init) {
  const size_t piece = PieceBytes();
  Bytes buffer(piece + 1);
  uint8_t *const data = buffer.data() + 1;
  Joined from_even(piece), from_odd(piece);
  uint64_t total = 0;
  for (;;) {
    const size_t got = ReadFull(fd, path, data, piece);
    const bool first = total == 0;
    total += got;
    if (got == piece) {
      from_even.Append(PieceValue(0, data, piece), piece);
      if (first) {
        // The first byte from the start value and the pairs behind it, up to
        // the last byte, which pairs with the next piece's first.
        from_odd.Start(PieceValue(init, data, piece - 1));
      } else {
        from_odd.Append(PieceValue(0, buffer.data(), piece), piece);
      }
      buffer[0] = data[piece - 1];
      continue;
    }
    if (total == 0) return init;  // Function03 leaves it as it is
    if (first) return PieceValue(init, data, got);
    if (total % 2 == 0) {
      if (got > 0) from_even.Append(PieceValue(0, data, got), got);
      return from_even.value();
    }
    from_odd.Append(PieceValue(0, buffer.data(), got + 1), got + 1);
    return from_odd.value();
  }
}

// What a thread gives back for its range of the file.
struct RangeResult {
  uint32_t value = 0;
  uint64_t read = 0;  // fewer than the range's bytes: the file ended early
  int error = 0;      // errno of a failed read
};

// Where the file's data lies from `from` on, up to `limit`: a hole before
// `start` (bytes never written, which read as zeros) and data up to `end`.
// A file system that cannot tell holes gives its whole file as data.
struct Extent {
  uint64_t start, end;
};

Extent NextData(int fd, uint64_t from, uint64_t limit) {
  const off_t data = lseek(fd, static_cast<off_t>(from), SEEK_DATA);
  if (data < 0) return errno == ENXIO ? Extent{limit, limit} : Extent{from, limit};
  if (static_cast<uint64_t>(data) >= limit) return {limit, limit};
  const off_t hole = lseek(fd, data, SEEK_HOLE);
  const uint64_t end = hole < 0 ? limit : static_cast<uint64_t>(hole);
  return {static_cast<uint64_t>(data), end < limit ? end : limit};
}

// Joins the pieces of one range. A hole is zeros, whose pairs XOR to zero
// and leave a lane from 0 at 0: it only shifts what came before, and is not
// read (a sparse image of many GiB takes no time). Its length is cut to an
// even number, the byte before the data read as a zero.
void JoinRange(int fd, uint64_t offset, uint64_t bytes, Bytes *buffer, RangeResult *result) {
  const size_t piece = buffer->size();
  Joined joined(piece);
  uint64_t data_end = 0;  // in the range, where the data being read ends
  while (result->read < bytes) {
    if (result->read >= data_end) {
      const Extent data = NextData(fd, offset + result->read, offset + bytes);
      const uint64_t hole = (data.start - offset - result->read) & ~uint64_t{1};
      if (hole != 0) joined.Append(0, hole);
      result->read += hole;
      data_end = data.end - offset;
      if (result->read >= bytes) break;
    }
    const uint64_t left = bytes - result->read;
    const uint64_t in_data = (data_end - result->read + 1) & ~uint64_t{1};
    uint64_t want = left < piece ? left : piece;
    if (in_data < want) want = in_data;
    const ssize_t got =
        ReadFullAt(fd, buffer->data(), static_cast<size_t>(want), offset + result->read);
    if (got < 0) {
      result->error = errno;
      return;
    }
    result->read += static_cast<uint64_t>(got);
    if (static_cast<uint64_t>(got) < want) return;
    joined.Append(PieceValue(0, buffer->data(), static_cast<size_t>(want)),
                  static_cast<size_t>(want));
  }
  result->value = joined.value();
}

// A regular file of `bytes` bytes from `offset` on, in ranges of whole
// pieces that threads read and join at once, the ranges' values then joined
// in order. Fails (false) when the file ends before its size says, which a
// file cut meanwhile does, and a file of a system's own (/sys) whose size is
// only a guess.
bool RegularValue(int fd, const std::string &path, uint64_t offset, uint64_t bytes, uint32_t init,
                  uint32_t *value) {
  const size_t piece = PieceBytes();
  // An odd first byte, from the start value, and the pairs behind it.
  const uint64_t lead = bytes % 2;
  uint32_t joined = 0;
  if (lead != 0) {
    uint8_t first;
    const ssize_t got = ReadFullAt(fd, &first, 1, offset);
    if (got < 0) throw InputError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    if (got == 0) return false;
    joined = PieceValue(init, &first, 1);
  }
  const uint64_t body = bytes - lead;
  const uint64_t pieces = (body + piece - 1) / piece;
  const uint64_t most_threads = MostThreads();
  uint64_t threads = pieces / kPiecesPerThread;
  if (threads < 1) threads = 1;
  if (threads > most_threads) threads = most_threads;
  const uint64_t pieces_per_range = (pieces + threads - 1) / threads;
  struct Range {
    uint64_t offset, bytes;
  };
  std::vector<Range> ranges;
  for (uint64_t at = 0; at < body; at += pieces_per_range * piece) {
    const uint64_t left = body - at, most = pieces_per_range * piece;
    ranges.push_back({offset + lead + at, left < most ? left : most});
  }
  if (ranges.empty()) {  // one byte
    *value = joined;
    return true;
  }
  // Buffers made here, not in the threads: a thread that allocates gets a
  // memory arena of its own, 64 MiB of address space.
  std::vector<Bytes> buffers(ranges.size(), Bytes(piece));
  std::vector<RangeResult> results(ranges.size());
  std::vector<std::thread> started;
  size_t next = 1;  // range 0 is this thread's
  try {
    for (; next < ranges.size(); ++next) {
      started.emplace_back(JoinRange, fd, ranges[next].offset, ranges[next].bytes, &buffers[next],
                           &results[next]);
    }
  } catch (const std::system_error &) {
    // No more threads to be had (a process limit): this one does the rest.
  }
  JoinRange(fd, ranges[0].offset, ranges[0].bytes, &buffers[0], &results[0]);
  for (size_t j = next; j < ranges.size(); ++j) {
    JoinRange(fd, ranges[j].offset, ranges[j].bytes, &buffers[j], &results[j]);
  }
  for (std::thread &thread : started) thread.join();
  for (size_t j = 0; j < ranges.size(); ++j) {
    if (results[j].error != 0) {
      throw InputError("cannot read " + Quoted(path) + ": " + std::strerror(results[j].error));
    }
    if (results[j].read < ranges[j].bytes) return false;
    joined = ShiftedPast(joined, ranges[j].bytes) ^ results[j].value;
  }
  *value = joined;
  return true;
}

uint32_t FileValue(const std::string &path, uint32_t init) {
  const File file = OpenInput(path);
  const int fd = fileno(file.get());
  const InputState before = StateOf(fd);
  uint32_t value = init;
  // Standard input may be a file read from the middle on, as "(read line;
  // quorlin crc) < file" leaves it: the rest is taken, and the position left
  // at its end, as reading it through would.
  const off_t position = before.regular ? lseek(fd, 0, SEEK_CUR) : -1;
  const bool sized = position >= 0 && before.size > position;
  const uint64_t bytes = sized ? static_cast<uint64_t>(before.size - position) : 0;
  if (sized && RegularValue(fd, path, static_cast<uint64_t>(position), bytes, init, &value)) {
    ExpectUnchanged(fd, path, before);
    lseek(fd, static_cast<off_t>(position + static_cast<off_t>(bytes)), SEEK_SET);
    return value;
  }
  // Cut meanwhile (told below), a size that is no length (/proc and /sys
  // files give 0 or 4096), or a stream: read to the end, from where the
  // file was (looking for holes moves the position).
  ExpectUnchanged(fd, path, before);
  if (position >= 0) lseek(fd, position, SEEK_SET);
  value = StreamValue(fd, path, init);
  ExpectUnchanged(fd, path, before);
  return value;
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
