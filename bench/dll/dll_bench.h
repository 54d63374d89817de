// What the DLL's benchmark programs share: the clock, the command line's
// common options, and writing results in Google Benchmark's JSON form, which
// scripts/bench-report reads (that library is not built for this target).
#ifndef QUORLIN_BENCH_DLL_DLL_BENCH_H
#define QUORLIN_BENCH_DLL_DLL_BENCH_H

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorlin_bench {

inline double Seconds() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One benchmark's result: the mean time of a call, and the bytes a call
// handles (0: the report counts calls instead).
struct DllResult {
  std::string name, label;
  long iterations;
  double seconds_per_call;
  uint64_t bytes;
};

// Takes --min-time=SECONDS and --out=FILE; false for anything else, or a bad time.
inline bool CommonOption(const char *arg, double *min_time, const char **out_path) {
  const std::string a = arg;
  if (a.rfind("--min-time=", 0) == 0) {
    char *end = nullptr;
    *min_time = std::strtod(arg + 11, &end);
    return *end == '\0' && *min_time >= 0;
  }
  if (a.rfind("--out=", 0) == 0) {
    *out_path = arg + 6;
    return true;
  }
  return false;
}

// Writes the results to out_path, or to standard output without one; false
// (and a line on stderr) when the file cannot be written.
inline bool WriteResults(const char *program, const char *out_path,
                         const std::vector<DllResult> &results) {
  FILE *out = out_path ? std::fopen(out_path, "w") : stdout;
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, out_path);
    return false;
  }
  std::fprintf(out, "{\n  \"context\": {\"executable\": \"%s.exe\"},\n", program);
  std::fprintf(out, "  \"benchmarks\": [\n");
  for (size_t i = 0; i < results.size(); ++i) {
    const DllResult &r = results[i];
    const bool bytes = r.bytes != 0;
    std::fprintf(out,
                 "    {\"name\": \"%s\", \"run_name\": \"%s\", \"run_type\": \"iteration\", "
                 "\"iterations\": %ld, \"real_time\": %.3f, \"cpu_time\": %.3f, "
                 "\"time_unit\": \"ns\", \"%s\": %.6g, \"label\": \"%s\"}%s\n",
                 r.name.c_str(), r.name.c_str(), r.iterations, r.seconds_per_call * 1e9,
                 r.seconds_per_call * 1e9, bytes ? "bytes_per_second" : "items_per_second",
                 (bytes ? static_cast<double>(r.bytes) : 1.0) / r.seconds_per_call, r.label.c_str(),
                 i + 1 < results.size() ? "," : "");
  }
  std::fprintf(out, "  ]\n}\n");
  if (out != stdout) std::fclose(out);
  return true;
}

}  // namespace quorlin_bench

#endif
