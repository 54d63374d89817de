// The DLL's exponentiation under Wine, beside the bit-serial reference built
// from the same sources: Function05 as a host reaches it (Quorlin.dll loaded,
// the export called through its stdcall entry) and PowModReference called
// directly. The inputs are those of the native benchmark: an odd modulus with
// its top bit set, a base below it, an exponent as long as the modulus
// ("powmod_dll") or of 17 bits ("powmod_dll_e17").
//
// Google Benchmark is not built for this target, so the program writes its
// results in that library's JSON form, which scripts/bench-report reads:
//
//     powmod_dll_bench.exe [--min-time=SECONDS] [--full-reference] [--out=FILE]
//
// The reference takes seconds per call with a long exponent (about 40 s at
// 8192 bits), so it runs with one only at 1024 bits unless --full-reference.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/dll/dll_bench.h"
#include "bench/powmod_inputs.h"
#include "bignum/powmod.h"

namespace {

using quorlin_bench::kModulusBits;
using quorlin_bench::kShortExponentBits;
using Number = std::vector<uint32_t>;

using quorlin_bench::Seconds;
using Result = quorlin_bench::DllResult;

// Calls until min_time has passed (once at least), as Google Benchmark
// would report them: the mean time of a call.
Result Time(const std::string &name, const char *label, PowModRoutine routine, int64_t bits,
            int64_t exponent_bits, double min_time, bool once) {
  const quorlin_bench::PowModInputs in = quorlin_bench::MakePowModInputs(bits, exponent_bits);
  Number result(kBigNumberWords);
  long iterations = 0;
  const double start = Seconds();
  double elapsed = 0;
  do {
    routine(static_cast<uint32_t>(exponent_bits), in.modulus.data(), in.exponent.data(),
            in.base.data(), result.data());
    ++iterations;
    elapsed = Seconds() - start;
  } while (!once && elapsed < min_time);
  return {name, label, iterations, elapsed / static_cast<double>(iterations), 0};
}

int Usage() {
  std::fprintf(stderr,
               "usage: powmod_dll_bench.exe [--min-time=SECONDS] [--full-reference] "
               "[--out=FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  double min_time = 0.5;
  bool full_reference = false;
  const char *out_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--full-reference") {
      full_reference = true;
    } else if (!quorlin_bench::CommonOption(argv[i], &min_time, &out_path)) {
      return Usage();
    }
  }
  HMODULE dll = LoadLibraryA("Quorlin.dll");
  const auto function05 = dll ? reinterpret_cast<PowModRoutine>(
                                    reinterpret_cast<void *>(GetProcAddress(dll, "Function05")))
                              : nullptr;
  if (function05 == nullptr) {
    std::fprintf(stderr, "powmod_dll_bench: cannot load Function05 from Quorlin.dll\n");
    return 1;
  }
  std::vector<Result> results;
  for (const bool short_exponent : {false, true}) {
    const std::string family = short_exponent ? "powmod_dll_e17/" : "powmod_dll/";
    for (const int64_t bits : kModulusBits) {
      const int64_t exponent_bits = short_exponent ? kShortExponentBits : bits;
      const std::string size = "/" + std::to_string(bits);
      const Result ours = Time(family + "Function05" + size, "export", function05, bits,
                               exponent_bits, min_time, false);
      results.push_back(ours);
      std::fprintf(stderr, "%-34s %10.3f ms", ours.name.c_str(), ours.seconds_per_call * 1e3);
      if (short_exponent || full_reference || bits == kModulusBits[0]) {
        const Result reference = Time(family + "PowModReference" + size, "candidate",
                                      PowModReference, bits, exponent_bits, min_time, true);
        results.push_back(reference);
        std::fprintf(stderr, "   reference %10.1f ms   %.0fx faster",
                     reference.seconds_per_call * 1e3,
                     reference.seconds_per_call / ours.seconds_per_call);
      }
      std::fprintf(stderr, "\n");
    }
  }
  return quorlin_bench::WriteResults("powmod_dll_bench", out_path, results) ? 0 : 1;
}
