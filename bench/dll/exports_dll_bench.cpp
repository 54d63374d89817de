// Every export of Quorlin.dll under Wine, as a host reaches it (the DLL
// loaded, each export called through its own convention), beside what a
// 32-bit host would call instead (the C runtime's memcmp, memmove and strstr,
// a plain loop over typed elements) and, with --baseline, beside another
// build of the DLL loaded into the same process: the same calls alternate
// between the builds round by round, so both see the same machine.
//
//     exports_dll_bench.exe [--min-time=SECONDS] [--baseline=DLL] [--out=FILE]
//                           [--filter=TEXT]
//
// --filter times only the families whose name (dll_move, dll_transform, ...)
// holds TEXT.
//
// Google Benchmark is not built for this target, so the program writes its
// results in that library's JSON form, which scripts/bench-report reads. A
// run is labelled "export" (this build's export), "baseline" (the other
// build's) or "peer".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/dll/dll_bench.h"
#include "quorlin.h"
#include "tests/support/text.h"

namespace {

// GetProcAddress returns an untyped address, so these pointer types alone tell the compiler how to
// pass the arguments. Each convention and parameter list must match its export, since nothing
// checks the cast.
typedef void(QUORLIN_REGCALL *CrcExport)(uint32_t *, const void *, uint32_t);
typedef uint8_t(QUORLIN_REGCALL *CompareExport)(const void *, const void *, uint32_t);
typedef void(QUORLIN_REGCALL *MoveExport)(const void *, void *, uint32_t);
typedef int32_t(QUORLIN_REGCALL *PositionExport)(const void *, const void *);
typedef int32_t(QUORLIN_STDCALL *SearchExport)(const void *, const void *, int32_t, int32_t);
typedef uint32_t(QUORLIN_STDCALL *NormalizeExport)(uint8_t *, const uint8_t *, uint32_t *,
                                                   uint8_t **, uint32_t *, uint32_t *, uint32_t,
                                                   uint32_t);
typedef void(QUORLIN_STDCALL *TransformExport)(const void *, void *, uint32_t, const void *,
                                               uint32_t);
typedef uint32_t(QUORLIN_STDCALL *MaskedExport)(const void *, const void *, uint32_t,
                                                const uint32_t *);

// One resolved address per timed export. Function05 has no field here and Load doesn't ask for it.
struct Exports {
  SearchExport function01;
  NormalizeExport function02;
  CrcExport function03;
  CompareExport function04;
  MoveExport function06;
  TransformExport function07;
  MaskedExport function08;
  PositionExport function09;
};

// T is deduced from the field that receives the address, so the calling convention follows the
// field's type.
template <typename T>
bool Find(HMODULE dll, const char *name, T *routine) {
  *routine = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(dll, name)));
  return *routine != nullptr;
}

// The && chain stops at the first name that is not found and leaves the later fields as they were,
// so the caller must not use *e after false. The module is not unloaded, which keeps the addresses
// usable until the process ends.
bool Load(const char *path, Exports *e) {
  HMODULE dll = LoadLibraryA(path);
  return dll != nullptr && Find(dll, "Function01", &e->function01) &&
         Find(dll, "Function02", &e->function02) && Find(dll, "Function03", &e->function03) &&
         Find(dll, "Function04", &e->function04) && Find(dll, "Function06", &e->function06) &&
         Find(dll, "Function07", &e->function07) && Find(dll, "Function08", &e->function08) &&
         Find(dll, "Function09", &e->function09);
}

using quorlin_bench::Seconds;
using Result = quorlin_bench::DllResult;

// One call of a routine under test on prepared inputs.
using Call = std::function<void()>;

// The call usually captures the case's buffers by reference, so a contender must be run before the
// function or loop body that built it is left.
struct Contender {
  std::string routine;
  const char *label;
  Call call;
};

// Both a divisor and a multiplier: the time budget is split into this many samples, and the
// reported iterations are the calls of one sample times this.
constexpr int kRounds = 7;

// Where the peers' results go, so that the compiler keeps their calls.
volatile intptr_t sink;

// Calls per timed sample, so that one sample takes about min_time / kRounds.
long CallsPerSample(const Call &call, double min_time) {
  // The probe grows fourfold until it lasts a quarter of a sample, then is scaled up to a whole
  // one. With min_time 0.5 a sample is 71.4 ms and the threshold 17.9 ms: a 100 ns call passes at
  // 262144 calls (26.2 ms) and gets about 714000 calls per sample.
  long calls = 1;
  for (;;) {
    const double start = Seconds();
    for (long i = 0; i < calls; ++i) call();
    const double elapsed = Seconds() - start;
    // The cap is 4 to the 14th, so the growing count lands on it exactly. It ends the loop for a
    // call too short to reach the threshold.
    if (elapsed >= min_time / kRounds / 4 || calls >= (1L << 28)) {
      // With --min-time=0 the first probe already passes and the quotient is 0, which max raises
      // to a single call. The 1e-9 floor keeps the division defined when the clock did not advance
      // between the two readings.
      return std::max(1L,
                      static_cast<long>(calls * (min_time / kRounds) / std::max(elapsed, 1e-9)));
    }
    calls *= 4;
  }
}

// The contenders of one case, interleaved round by round; each keeps its
// fastest round, the one least disturbed by the rest of the machine.
// Set by --filter: only the families whose name holds it are timed.
std::string family_filter;

// BYTES names the case (the buffer's size); HANDLED is what one call reads,
// the throughput's measure: less than BYTES where a search stops at an early
// match.
void TimeCase(const std::string &family, uint64_t bytes, const std::vector<Contender> &contenders,
              double min_time, std::vector<Result> *results, uint64_t handled = 0) {
  if (handled == 0) handled = bytes;
  if (family.find(family_filter) == std::string::npos) return;
  std::vector<long> calls;
  for (const Contender &c : contenders) calls.push_back(CallsPerSample(c.call, min_time));
  std::vector<double> best(contenders.size(), 1e300);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < contenders.size(); ++i) {
      const double start = Seconds();
      for (long k = 0; k < calls[i]; ++k) contenders[i].call();
      best[i] = std::min(best[i], (Seconds() - start) / static_cast<double>(calls[i]));
    }
  }
  for (size_t i = 0; i < contenders.size(); ++i) {
    const Contender &c = contenders[i];
    results->push_back({family + "/" + c.routine + "/" + std::to_string(bytes), c.label,
                        calls[i] * kRounds, best[i], handled});
    std::fprintf(stderr, "%-44s %-8s %10.1f ns  %8.3f GB/s\n", results->back().name.c_str(),
                 c.label, best[i] * 1e9, static_cast<double>(handled) / best[i] / 1e9);
  }
}

// The generator is seeded by the caller and keeps the low 8 bits of each draw, so equal arguments
// give equal bytes on every run.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A length-prefixed string: the 32-bit length in the 4 bytes before text.
struct Prefixed {
  // Holds the prefix, the characters and one zero byte: "abc" takes 8 bytes, 3 0 0 0 'a' 'b' 'c'
  // 0. The pointer from text() is good only while this object lives.
  std::vector<uint8_t> storage;
  const uint8_t *text() const { return storage.data() + 4; }
  explicit Prefixed(const std::string &s) : storage(s.size() + 5, 0) {
    const int32_t length = static_cast<int32_t>(s.size());
    std::memcpy(storage.data(), &length, 4);
    std::memcpy(storage.data() + 4, s.data(), s.size());
  }
};

// n characters drawn from `alphabet` with the pattern at the very end.
std::string AlphabetTextEndingWith(size_t n, const std::string &alphabet,
                                   const std::string &pattern, uint32_t seed) {
  // The result is exactly n characters long. n must be at least the pattern's length, since the
  // unsigned subtraction would wrap otherwise.
  std::mt19937 random(seed);
  std::string text(n - pattern.size(), ' ');
  for (char &c : text) c = alphabet[random() % alphabet.size()];
  return text + pattern;
}

// Random lower-case text with the pattern at its very end: the search reads all of it.
std::string TextEndingWith(size_t n, const std::string &pattern, uint32_t seed) {
  return AlphabetTextEndingWith(n, "abcdefghijklmnopqrstuvwxyz", pattern, seed);
}

// Common English words between single spaces, the pattern at the very end.
std::string WordsEndingWith(size_t n, const std::string &pattern, uint32_t seed) {
  static const char *const kWords[] = {
      "the", "of",   "and", "to",  "in",   "is",   "that", "it",  "was",  "for",  "on",
      "are", "with", "as",  "his", "they", "be",   "at",   "one", "have", "this", "from",
      "or",  "had",  "by",  "not", "but",  "what", "some", "we",  "can",  "out",  "other"};
  std::mt19937 random(seed);
  std::string text;
  // The loop runs past the target by up to a word and its space, and the resize below cuts the
  // excess, so the last word may be a fragment joined to the pattern. For n = 1024 and "there" the
  // filler is 1019 characters. None of the words contains "there", so it occurs only at the end,
  // though "the" and "they" begin like it.
  while (text.size() < n - pattern.size()) {
    text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    text += ' ';
  }
  text.resize(n - pattern.size());
  return text + pattern;
}

// What a host writes instead of Function07: one loop per element type.
template <typename T, int kOperation>
void TypedLoop(const void *source, void *destination, uint32_t count, const void *operand) {
  // Reads sizeof(T) bytes of the operand whatever the operation, so the operand must hold that
  // many even for Neg, Not, Inc and Dec.
  T key;
  std::memcpy(&key, operand, sizeof key);
  // The count is the operand's first byte, reduced modulo 32 and then modulo the element's width.
  // 0x5B is 91, which gives 27, and from that 3 for bytes, 11 for 16-bit elements and 27 for the
  // wider two.
  const unsigned rotate = *static_cast<const uint8_t *>(operand) % 32 % (8 * sizeof(T));
  const auto *in = static_cast<const T *>(source);
  auto *out = static_cast<T *>(destination);
  // count is in bytes, and a tail shorter than one element is left unwritten.
  for (uint32_t i = 0; i < count / sizeof(T); ++i) {
    const T x = in[i];
    T y;
    // kOperation is a template argument, so the choice can be settled at compile time and each
    // instance can be a loop over a single operation.
    switch (kOperation) {
      case QUORLIN_XOR:
        y = x ^ key;
        break;
      case QUORLIN_ADD:
        y = static_cast<T>(x + key);
        break;
      case QUORLIN_SUB:
        y = static_cast<T>(x - key);
        break;
      case QUORLIN_ROL:
        // A count of 0 is split off because the opposite shift would then be by the full width,
        // which is undefined for 32- and 64-bit elements. Narrow elements are widened to int first
        // and the cast drops the excess: 0x81 rotated by 3 is 0x408 | 0x04 = 0x40C, kept as 0x0C.
        y = rotate ? static_cast<T>(x << rotate | x >> (8 * sizeof(T) - rotate)) : x;
        break;
      case QUORLIN_ROR:
        y = rotate ? static_cast<T>(x >> rotate | x << (8 * sizeof(T) - rotate)) : x;
        break;
      case QUORLIN_NEG:
        y = static_cast<T>(0 - x);
        break;
      case QUORLIN_NOT:
        y = static_cast<T>(~x);
        break;
      case QUORLIN_INC:
        y = static_cast<T>(x + 1);
        break;
      default:
        y = static_cast<T>(x - 1);
        break;
    }
    out[i] = y;
  }
}

using LoopRoutine = void (*)(const void *, void *, uint32_t, const void *);

// The table's order must follow the operation codes, which are taken to run without gaps from 1.
// There is no range check, so the operation has to be one of the nine.
template <typename T>
LoopRoutine LoopOf(int operation) {
  static const LoopRoutine loops[] = {
      TypedLoop<T, QUORLIN_XOR>, TypedLoop<T, QUORLIN_ADD>, TypedLoop<T, QUORLIN_SUB>,
      TypedLoop<T, QUORLIN_ROL>, TypedLoop<T, QUORLIN_ROR>, TypedLoop<T, QUORLIN_NEG>,
      TypedLoop<T, QUORLIN_NOT>, TypedLoop<T, QUORLIN_INC>, TypedLoop<T, QUORLIN_DEC>};
  return loops[operation - 1];
}

// Chooses the element type from a width in bytes. Any width other than 1, 2 or 4 gets the 64-bit
// loop.
LoopRoutine Loop(uint32_t width, int operation) {
  switch (width) {
    case 1:
      return LoopOf<uint8_t>(operation);
    case 2:
      return LoopOf<uint16_t>(operation);
    case 4:
      return LoopOf<uint32_t>(operation);
    default:
      return LoopOf<uint64_t>(operation);
  }
}

// Indexed by operation code minus one, in the same order as the table in LoopOf.
const char *const kOperationNames[] = {"Xor", "Add", "Sub", "Rol", "Ror",
                                       "Neg", "Not", "Inc", "Dec"};
// Indexed by the width in bytes. Only 1, 2, 4 and 8 have a letter, so Xor on 4-byte elements is
// named "XorD".
const char kWidthLetter[9] = {0, 'B', 'W', 0, 'D', 0, 0, 0, 'Q'};

// The builds under test: this one first, then the baseline if one is loaded.
struct Build {
  const char *label;
  Exports exports;
};

const uint32_t kBlockSizes[] = {16, 256, 4096, 65536};

// Builds five families over the same buffers for each size and times them before the loop body
// ends, because the calls refer to those buffers.
void Memory(const std::vector<Build> &builds, double min_time, std::vector<Result> *results) {
  for (const uint32_t n : kBlockSizes) {
    const std::vector<uint8_t> a = RandomBytes(n, 1);
    // Equal contents in separate buffers leave a comparison no early difference to stop at.
    std::vector<uint8_t> b = a, destination(n);
    // The masks hold one 32-bit word for every 32 bytes of data: for 4096 bytes the random mask
    // has 128 words and this one has 129.
    const std::vector<uint32_t> all(n / 32 + 1, 0xFFFFFFFFu);
    std::vector<uint32_t> random_mask((n + 31) / 32);
    std::mt19937 random(3);
    for (uint32_t &w : random_mask) w = static_cast<uint32_t>(random());
    std::vector<Contender> compare, move, masked_all, masked_random, crc;
    for (const Build &build : builds) {
      // The closures capture this copy by value, since it is gone after each pass of the loop
      // while the contenders are called later. The buffers outlive that loop and are captured by
      // reference.
      const Exports e = build.exports;
      compare.push_back(
          {"Function04", build.label, [&, e] { e.function04(a.data(), b.data(), n); }});
      // The export takes the source first and the destination second, the reverse of memmove in
      // the peer below.
      move.push_back(
          {"Function06", build.label, [&, e] { e.function06(a.data(), destination.data(), n); }});
      masked_all.push_back(
          {"Function08", build.label, [&, e] { e.function08(a.data(), b.data(), n, all.data()); }});
      // This family has no peer, since memcmp takes no mask. With all bits set, the other masked
      // family can be set beside it.
      masked_random.push_back({"Function08", build.label, [&, e] {
                                 e.function08(a.data(), b.data(), n, random_mask.data());
                               }});
      // The running value starts afresh on each call, so every call does the same work on the same
      // input.
      crc.push_back({"Function03", build.label, [&, e] {
                       uint32_t running = 0xFFFFFFFFu;
                       e.function03(&running, a.data(), n);
                     }});
    }
    compare.push_back({"memcmp", "peer", [&] { sink = std::memcmp(a.data(), b.data(), n); }});
    move.push_back({"memmove", "peer", [&] { std::memmove(destination.data(), a.data(), n); }});
    masked_all.push_back({"memcmp", "peer", [&] { sink = std::memcmp(a.data(), b.data(), n); }});
    TimeCase("dll_compare", n, compare, min_time, results);
    TimeCase("dll_move", n, move, min_time, results);
    TimeCase("dll_masked_compare_all", n, masked_all, min_time, results);
    TimeCase("dll_masked_compare_random", n, masked_random, min_time, results);
    TimeCase("dll_crc", n, crc, min_time, results);
  }
}

// The bytes a search reads: up to the end of the first match, or all of the
// text when there is none.
uint64_t BytesUpToMatch(const std::string &text, const std::string &pattern) {
  const size_t at = text.find(pattern);
  return at == std::string::npos ? text.size() : at + pattern.size();
}

void Search(const std::vector<Build> &builds, double min_time, std::vector<Result> *results) {
  const std::string pattern = "qzxjvkwpqzxjvkwp";
  for (const uint32_t n : {1024u, 65536u}) {
    const std::string text = TextEndingWith(n, pattern, 5);
    const Prefixed string(text), prefixed_pattern(pattern);
    std::vector<Contender> search, position;
    for (const Build &build : builds) {
      const Exports e = build.exports;
      search.push_back({"Function01", build.label, [&, e] {
                          e.function01(text.data(), pattern.data(), static_cast<int32_t>(n),
                                       static_cast<int32_t>(pattern.size()));
                        }});
      position.push_back({"Function09", build.label,
                          [&, e] { e.function09(prefixed_pattern.text(), string.text()); }});
    }
    const auto strstr_call = [&] {
      sink = reinterpret_cast<intptr_t>(std::strstr(text.c_str(), pattern.c_str()));
    };
    search.push_back({"strstr", "peer", strstr_call});
    position.push_back({"strstr", "peer", strstr_call});
    const uint64_t handled = BytesUpToMatch(text, pattern);
    TimeCase("dll_search", n, search, min_time, results, handled);
    TimeCase("dll_position", n, position, min_time, results, handled);
  }
}

// Function09 where its filters pass often: few letters, a run of one letter
// against a pattern that differs only at its end, English words, a short
// string. Each string ends with its pattern, so the search reads all of it
// unless the pattern occurs earlier by chance (the short ones over few
// letters do).
struct PositionCase {
  // n is the length of the text and becomes the size in the result's name and throughput, even
  // when a match ends the search sooner.
  const char *family;
  uint32_t n;
  std::string text, pattern;
};

// Patterns of 6, 12 and 24 or 32 characters over two and four letters.
struct LettersCase {
  const char *family, *alphabet, *pattern;
  uint32_t seed;
};

// Rows over one alphabet share a seed, so at a given size they search the same filler and differ
// in the pattern. A random position matches 6 characters over two letters once in 64 and 12 once
// in 4096, so those searches tend to stop early, and their GB/s, figured from the whole text, does
// not compare with that of the longer patterns.
const LettersCase kLettersCases[] = {
    {"dll_position_ab_6", "ab", "abbaba", 11},
    {"dll_position_ab_12", "ab", "abbabaabbaab", 11},
    {"dll_position_ab_32", "ab", "abbabaabbaababbaabababbbaabbabaa", 11},
    {"dll_position_acgt_6", "acgt", "gattac", 12},
    {"dll_position_acgt_12", "acgt", "gattacacgtag", 12},
    {"dll_position_acgt_24", "acgt", "gattacacgtaggcatcgatcgga", 12},
};

std::vector<PositionCase> PositionCases() {
  std::vector<PositionCase> cases;
  for (const uint32_t n : {1024u, 65536u}) {
    for (const LettersCase &c : kLettersCases) {
      cases.push_back(
          {c.family, n, AlphabetTextEndingWith(n, c.alphabet, c.pattern, c.seed), c.pattern});
    }
    cases.push_back({"dll_position_words", n, WordsEndingWith(n, "there", 13), "there"});
  }
  // Against a text of only 'a' before its final 'b', this pattern agrees in its first 15
  // characters at every earlier position and fails on the 16th. With n = 520 the one match starts
  // at offset 504.
  const std::string run_pattern = std::string(15, 'a') + "b";
  for (const uint32_t n : {520u, 1024u}) {
    cases.push_back({"dll_position_run", n, std::string(n - 1, 'a') + "b", run_pattern});
  }
  cases.push_back({"dll_position_short", 48, TextEndingWith(48, "vkwp", 14), "vkwp"});
  return cases;
}

void Positions(const std::vector<Build> &builds, double min_time, std::vector<Result> *results) {
  for (const PositionCase &c : PositionCases()) {
    const Prefixed string(c.text), pattern(c.pattern);
    std::vector<Contender> position;
    for (const Build &build : builds) {
      const Exports e = build.exports;
      position.push_back(
          {"Function09", build.label, [&, e] { e.function09(pattern.text(), string.text()); }});
    }
    position.push_back({"strstr", "peer", [&] {
                          sink = reinterpret_cast<intptr_t>(
                              std::strstr(c.text.c_str(), c.pattern.c_str()));
                        }});
    TimeCase(c.family, c.n, position, min_time, results, BytesUpToMatch(c.text, c.pattern));
  }
}

void Transforms(const std::vector<Build> &builds, double min_time, std::vector<Result> *results) {
  // A multiple of 8, so no element width leaves a tail and the loops and the export handle the
  // same bytes.
  const uint32_t n = 4096;
  const std::vector<uint8_t> source = RandomBytes(n, 9);
  std::vector<uint8_t> destination(n);
  // Eight bytes serve the widest element, and narrower ones use the leading bytes. The first byte
  // gives a nonzero rotate count at each width, so the peer's Rol and Ror loops really shift.
  const uint8_t operand[8] = {0x5B, 0x13, 0xC4, 0x7E, 0x29, 0xA1, 0x66, 0x0D};
  for (const uint32_t width : {1u, 2u, 4u, 8u}) {
    // Walks the operation codes in sequence, which gives 9 operations at 4 widths, 36 cases in
    // all.
    for (int op = QUORLIN_XOR; op <= QUORLIN_DEC; ++op) {
      const std::string routine = std::string(kOperationNames[op - 1]) + kWidthLetter[width];
      const uint32_t selector = QUORLIN_SELECTOR(width, op);
      std::vector<Contender> contenders;
      for (const Build &build : builds) {
        const Exports e = build.exports;
        contenders.push_back({"Function07_" + routine, build.label, [&, e, selector] {
                                e.function07(source.data(), destination.data(), n, operand,
                                             selector);
                              }});
      }
      const LoopRoutine loop = Loop(width, op);
      contenders.push_back({"loop_" + routine, "peer",
                            [&, loop] { loop(source.data(), destination.data(), n, operand); }});
      TimeCase("dll_transform", n, contenders, min_time, results);
    }
  }
}

// Has no peer, so without --baseline a single contender is timed. The output buffers are allocated
// once and reused by every call.
void Normalize(const std::vector<Build> &builds, double min_time, std::vector<Result> *results) {
  const uint32_t n = 65536;
  const std::string input = quorlin_test::MixedText(n, 7);
  std::vector<uint8_t> output(n), text(500 * 260);
  std::vector<uint32_t> starts(500);
  std::vector<uint8_t *> lines;
  for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
  uint32_t count, total;
  std::vector<Contender> contenders;
  for (const Build &build : builds) {
    const Exports e = build.exports;
    contenders.push_back({"Function02", build.label, [&, e] {
                            e.function02(output.data(),
                                         reinterpret_cast<const uint8_t *>(input.data()),
                                         starts.data(), lines.data(), &count, &total, n, n);
                          }});
  }
  TimeCase("dll_normalize", n, contenders, min_time, results);
}

int Usage() {
  std::fprintf(stderr,
               "usage: exports_dll_bench.exe [--min-time=SECONDS] [--baseline=DLL] "
               "[--out=FILE] [--filter=TEXT]\n");
  return 2;
}

}  // namespace

// Returns 2 for a bad command line, and 1 when a DLL cannot be used or the results cannot be
// written.
int main(int argc, char **argv) {
  double min_time = 0.5;
  const char *baseline = nullptr;
  const char *out_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    // The offsets 11 and 9 are the lengths of "--baseline=" and "--filter=". CommonOption has to
    // come last because it answers false for an option it does not know, which ends in the usage
    // text.
    if (std::string(argv[i]).rfind("--baseline=", 0) == 0) {
      baseline = argv[i] + 11;
    } else if (std::string(argv[i]).rfind("--filter=", 0) == 0) {
      family_filter = argv[i] + 9;
    } else if (!quorlin_bench::CommonOption(argv[i], &min_time, &out_path)) {
      return Usage();
    }
  }
  // This build stays at index 0, ahead of the baseline, and its contenders therefore run first in
  // each round.
  std::vector<Build> builds(1);
  builds[0].label = "export";
  if (!Load("Quorlin.dll", &builds[0].exports)) {
    std::fprintf(stderr, "exports_dll_bench: cannot load the exports of Quorlin.dll\n");
    return 1;
  }
  if (baseline != nullptr) {
    builds.push_back({"baseline", {}});
    if (!Load(baseline, &builds[1].exports)) {
      std::fprintf(stderr, "exports_dll_bench: cannot load the exports of %s\n", baseline);
      return 1;
    }
    // Windows returns the module already loaded when the name resolves to it, and the two labels
    // would then time the same code. One shared address is enough to show that.
    if (builds[1].exports.function04 == builds[0].exports.function04) {
      std::fprintf(stderr, "exports_dll_bench: %s is the same module as Quorlin.dll\n", baseline);
      return 1;
    }
  }
  std::vector<Result> results;
  // The results are gathered in memory and written once at the end, so the output file is opened
  // only after all the timing.
  Memory(builds, min_time, &results);
  Search(builds, min_time, &results);
  Positions(builds, min_time, &results);
  Transforms(builds, min_time, &results);
  Normalize(builds, min_time, &results);
  return quorlin_bench::WriteResults("exports_dll_bench", out_path, results) ? 0 : 1;
}
