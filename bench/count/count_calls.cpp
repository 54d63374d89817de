// One piece of work, done CALLS times, by an export or by what a user would
// call instead: the program that scripts/count-instructions runs under
// qemu's instruction log. Run once with CALLS = k + 1 and once with CALLS = 1,
// the difference over k is what one call executes; everything else the
// program does (start-up, making the inputs, the first call's lazy binding
// and a peer's own dispatch) is in both runs and cancels.
//
//   count_calls WORK SIZE CALLS
//
// WORK is one of the names in kWorks below; SIZE is bytes, or the modulus's
// bits for the exponentiations. Inputs are the same on every run.
//
// Only what runs between CountBegin and CountEnd is counted
// (bench/count/block_count.awk): the library's attach at load times its
// candidates against the clock, a different number of rounds each run.
// Each slot is pinned to its last runnable candidate (the widest instruction
// set) before the calls: the load's timing means nothing under emulation and
// could choose differently in the two runs. `count_calls --slots` prints what
// the slots then hold.
#include <gmp.h>
#include <isa-l/crc.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/transform_peer.h"
#include "bignum/powmod.h"
#include "frame/candidates.h"
#include "frame/cpu_features.h"
#include "frame/dispatch.h"
#include "quorlin.h"
#include "tests/support/text.h"
#include "text/normalize.h"

namespace {

// Sinks the compiler cannot see through, so that no call is dropped or merged.
volatile uint64_t sink;

struct Buffers {
  std::vector<uint8_t> a, b;
};

Buffers Equal(size_t n) {
  Buffers x{std::vector<uint8_t>(n + 64), {}};
  for (size_t i = 0; i < x.a.size(); ++i) x.a[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
  x.b = x.a;
  return x;
}

// Text with the pattern only at its very end, so that every search reads the
// whole buffer.
std::string TextEndingIn(size_t n, const std::string &pattern) {
  static const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789!\n";
  std::string text;
  while (text.size() < n) text += kLine;
  text.resize(n - pattern.size());
  return text + pattern;
}

std::string Pattern(size_t length) { return std::string("lazy cat, 98765!").substr(0, length); }

// A length-prefixed copy of s: the 32-bit length just before the characters.
std::vector<uint8_t> Prefixed(const std::string &s) {
  std::vector<uint8_t> out(4 + s.size());
  const int32_t n = static_cast<int32_t>(s.size());
  std::memcpy(out.data(), &n, 4);
  std::memcpy(out.data() + 4, s.data(), s.size());
  return out;
}

using Work = void (*)(size_t size, long calls);

void Compare(size_t n, long calls) {
  Buffers x = Equal(n);
  for (long i = 0; i < calls; ++i) sink = sink + Function04(x.a.data(), x.b.data(), n);
}

void Memcmp(size_t n, long calls) {
  Buffers x = Equal(n);
  for (long i = 0; i < calls; ++i) sink = sink + (std::memcmp(x.a.data(), x.b.data(), n) == 0);
}

void Masked(size_t n, long calls) {
  Buffers x = Equal(n);
  std::vector<uint32_t> mask((n + 31) / 32, 0xFFFFFFFFu);
  for (long i = 0; i < calls; ++i) sink = sink + Function08(x.a.data(), x.b.data(), n, mask.data());
}

void Move(size_t n, long calls) {
  Buffers x = Equal(n);
  for (long i = 0; i < calls; ++i) Function06(x.a.data(), x.b.data(), n);
  sink = x.b[n / 2];
}

void Memmove(size_t n, long calls) {
  Buffers x = Equal(n);
  for (long i = 0; i < calls; ++i) {
    std::memmove(x.b.data(), x.a.data(), n);
    __asm__ volatile("" ::: "memory");
  }
  sink = x.b[n / 2];
}

template <size_t kPattern>
void Search(size_t n, long calls) {
  const std::string p = Pattern(kPattern), text = TextEndingIn(n, p);
  for (long i = 0; i < calls; ++i) {
    sink = sink + Function01(text.data(), p.data(), static_cast<int32_t>(n),
                             static_cast<int32_t>(kPattern));
  }
}

template <size_t kPattern>
void Position(size_t n, long calls) {
  const std::string p = Pattern(kPattern);
  const std::vector<uint8_t> pattern = Prefixed(p), text = Prefixed(TextEndingIn(n, p));
  for (long i = 0; i < calls; ++i) sink = sink + Function09(pattern.data() + 4, text.data() + 4);
}

template <size_t kPattern>
void Memmem(size_t n, long calls) {
  const std::string p = Pattern(kPattern), text = TextEndingIn(n, p);
  for (long i = 0; i < calls; ++i) {
    sink = sink + reinterpret_cast<uintptr_t>(memmem(text.data(), n, p.data(), kPattern));
  }
}

void Crc(size_t n, long calls) {
  Buffers x = Equal(n);
  uint32_t running = 0xFFFFFFFFu;
  for (long i = 0; i < calls; ++i) Function03(&running, x.a.data(), static_cast<uint32_t>(n));
  sink = running;
}

void ZlibCrc32(size_t n, long calls) {
  Buffers x = Equal(n);
  uLong crc = 0;
  for (long i = 0; i < calls; ++i) crc = crc32(crc, x.a.data(), static_cast<uInt>(n));
  sink = crc;
}

void IsalCrc32Ieee(size_t n, long calls) {
  Buffers x = Equal(n);
  uint32_t crc = 0;
  for (long i = 0; i < calls; ++i) crc = crc32_ieee(crc, x.a.data(), n);
  sink = crc;
}

// Transforms: "transform-OP-W" through Function07, "loop-OP-W" the peer loop,
// OP the operation's index (1 XOR ... 9 DEC), W the width in bytes.
int g_operation = 1, g_width = 1;

int WidthTable(int width) { return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3; }

void Transform(size_t n, long calls) {
  Buffers x = Equal(n);
  const uint8_t operand[8] = {0x5A, 0xC3, 0x96, 0x3C, 0xA5, 0x69, 0x0F, 0xF0};
  const uint32_t selector = QUORLIN_SELECTOR(g_width, g_operation);
  for (long i = 0; i < calls; ++i) {
    Function07(x.a.data(), x.b.data(), static_cast<uint32_t>(n), operand, selector);
  }
  sink = x.b[n / 2];
}

void TransformLoop(size_t n, long calls) {
  Buffers x = Equal(n);
  const uint8_t operand[8] = {0x5A, 0xC3, 0x96, 0x3C, 0xA5, 0x69, 0x0F, 0xF0};
  const TransformRoutine loop =
      quorlin_bench::kTransformPeers[WidthTable(g_width)][g_operation - 1];
  for (long i = 0; i < calls; ++i) loop(x.a.data(), x.b.data(), static_cast<uint32_t>(n), operand);
  sink = x.b[n / 2];
}

template <NormalizeRoutine kNormalize>
void Normalize(size_t n, long calls) {
  const std::string input = quorlin_test::MixedText(n, 7);
  std::vector<uint8_t> output(n), text(500 * 260);
  std::vector<uint32_t> starts(500);
  std::vector<uint8_t *> lines;
  for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
  uint32_t count = 0, total = 0;
  const auto *in = reinterpret_cast<const uint8_t *>(input.data());
  const auto length = static_cast<uint32_t>(n);
  for (long i = 0; i < calls; ++i) {
    sink = sink + kNormalize(output.data(), in, starts.data(), lines.data(), &count, &total, length,
                             length);
  }
}

uint32_t Normalize02(uint8_t *output, const uint8_t *input, uint32_t *line_starts, uint8_t **lines,
                     uint32_t *line_count, uint32_t *total, uint32_t input_length,
                     uint32_t capacity) {
  return Function02(output, input, line_starts, lines, line_count, total, input_length, capacity);
}

// Exponentiation inputs: an odd modulus of exactly `bits` bits with its top
// bit set (or twice an odd one of a bit less), a base below it and an
// exponent as long as the modulus.
std::vector<uint32_t> RandomWords(size_t bits, uint32_t seed) {
  std::vector<uint32_t> x(kBigNumberWords, 0);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t k = 0; k < (bits + 31) / 32; ++k) {
    state = state * 1664525u + 1013904223u;
    x[k] = state ^ (state >> 15);
  }
  if (bits % 32 != 0) x[(bits - 1) / 32] &= (uint32_t{1} << (bits % 32)) - 1;
  x[(bits - 1) / 32] |= uint32_t{1} << ((bits - 1) % 32);
  x[0] |= 1;
  return x;
}

struct PowInputs {
  std::vector<uint32_t> modulus, base, exponent;
};

bool g_even = false;

PowInputs MakePowInputs(size_t bits) {
  PowInputs in{RandomWords(bits, 1), RandomWords(bits - 1, 2), RandomWords(bits, 3)};
  if (g_even) {
    std::vector<uint32_t> half = RandomWords(bits - 1, 1);
    uint32_t carry = 0;
    for (auto &w : half) {
      const uint32_t next = w >> 31;
      w = w << 1 | carry;
      carry = next;
    }
    in.modulus = half;
  }
  return in;
}

void PowMod(size_t bits, long calls) {
  PowInputs in = MakePowInputs(bits);
  std::vector<uint32_t> result(kBigNumberWords);
  for (long i = 0; i < calls; ++i) {
    Function05(static_cast<uint32_t>(bits), in.modulus.data(), in.exponent.data(), in.base.data(),
               result.data());
  }
  sink = result[0];
}

void MpzPowm(size_t bits, long calls) {
  PowInputs in = MakePowInputs(bits);
  mpz_t m, b, e, r;
  mpz_inits(m, b, e, r, nullptr);
  const size_t words = (bits + 31) / 32;
  mpz_import(m, words, -1, 4, 0, 0, in.modulus.data());
  mpz_import(b, words, -1, 4, 0, 0, in.base.data());
  mpz_import(e, words, -1, 4, 0, 0, in.exponent.data());
  for (long i = 0; i < calls; ++i) mpz_powm(r, b, e, m);
  sink = mpz_get_ui(r);
  mpz_clears(m, b, e, r, nullptr);
}

struct Named {
  const char *name;
  Work work;
};

const Named kWorks[] = {
    {"compare", Compare},
    {"memcmp", Memcmp},
    {"masked", Masked},
    {"move", Move},
    {"memmove", Memmove},
    {"search8", Search<8>},
    {"search16", Search<16>},
    {"position8", Position<8>},
    {"position16", Position<16>},
    {"memmem8", Memmem<8>},
    {"memmem16", Memmem<16>},
    {"crc", Crc},
    {"zlib-crc32", ZlibCrc32},
    {"isal-crc32-ieee", IsalCrc32Ieee},
    {"normalize", Normalize<Normalize02>},
    {"normalize-scalar", Normalize<NormalizeScalar>},
    {"powmod", PowMod},
    {"mpz-powm", MpzPowm},
};

}  // namespace

// The counted stretch's ends, found by their addresses in qemu's log.
extern "C" __attribute__((noinline, used)) void CountBegin() { __asm__ volatile("" ::: "memory"); }
extern "C" __attribute__((noinline, used)) void CountEnd() { __asm__ volatile("" ::: "memory"); }

namespace {

// Every slot given its last candidate this processor runs.
void PinWidest(bool print) {
  const CpuFeatures features = ReadCpuFeatures();
  const Candidate *chosen[kSlotCount] = {};
  for (uint32_t i = 0; i < CandidateCount; ++i) {
    if (CpuFeaturesRun(&features, Candidates[i].needs)) chosen[Candidates[i].slot] = &Candidates[i];
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (chosen[slot] == nullptr) continue;
    DispatchTable[slot] = chosen[slot]->routine;
    if (print) std::printf("%d %s\n", slot, chosen[slot]->name);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--slots") == 0) {
    PinWidest(true);
    return 0;
  }
  PinWidest(false);
  if (argc != 4) {
    std::fprintf(stderr, "usage: count_calls WORK SIZE CALLS\n");
    return 2;
  }
  std::string name = argv[1];
  const size_t size = std::strtoul(argv[2], nullptr, 10);
  const long calls = std::strtol(argv[3], nullptr, 10);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, "-even") == 0) {
    g_even = true;
    name.resize(name.size() - 5);
  }
  int operation = 0, width = 0;
  if (std::sscanf(name.c_str(), "transform-%d-%d", &operation, &width) == 2 ||
      std::sscanf(name.c_str(), "loop-%d-%d", &operation, &width) == 2) {
    g_operation = operation;
    g_width = width;
    CountBegin();
    (name[0] == 't' ? Transform : TransformLoop)(size, calls);
    CountEnd();
    return 0;
  }
  for (const Named &w : kWorks) {
    if (name == w.name) {
      CountBegin();
      w.work(size, calls);
      CountEnd();
      return 0;
    }
  }
  std::fprintf(stderr, "count_calls: unknown work '%s'\n", argv[1]);
  return 2;
}
