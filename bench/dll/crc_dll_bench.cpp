// Function03 as a 32-bit host reaches it, through one or more copies of
// Quorlin.dll loaded side by side, timed in interleaved rounds so that the
// copies share the machine's noise; the first copy is the base of the ratios:
//
//     crc_dll_bench.exe [--rounds=N] [DLL...]      (default: Quorlin.dll)
//
// With the DLL of an earlier commit as the first argument and this build's
// as the second, the ratio column is new time / old time.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/dispatch.h"

namespace {

const uint32_t kSizes[] = {256, 4096, 65536};

double Seconds() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Mean seconds per call over about 20 ms of calls.
double TimeCalls(CrcRoutine crc, const std::vector<uint8_t> &data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  const long calls = std::max(1L, static_cast<long>(20e6 / (n + 64)));
  uint32_t running = 0xFFFFFFFF;
  const double start = Seconds();
  for (long i = 0; i < calls; ++i) crc(&running, data.data(), n);
  const double elapsed = Seconds() - start;
  volatile uint32_t sink = running;
  (void)sink;
  return elapsed / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = 9;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::atoi(arg.c_str() + 9);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) paths.push_back("Quorlin.dll");
  if (rounds < 1) rounds = 1;
  std::vector<CrcRoutine> routines;
  for (const std::string &path : paths) {
    HMODULE dll = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto f = dll ? reinterpret_cast<CrcRoutine>(
                             reinterpret_cast<void *>(GetProcAddress(dll, "Function03")))
                       : nullptr;
    if (f == nullptr) {
      std::fprintf(stderr, "crc_dll_bench: cannot load Function03 from %s\n", path.c_str());
      return 1;
    }
    routines.push_back(f);
  }
  std::printf("%-8s", "bytes");
  for (size_t d = 0; d < paths.size(); ++d)
    std::printf("  %12s", ("dll " + std::to_string(d)).c_str());
  std::printf("   (median ns per call; ratios to dll 0; GB/s)\n");
  for (const uint32_t n : kSizes) {
    std::vector<uint8_t> data(n);
    for (uint32_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 131u + (i >> 7));
    std::vector<std::vector<double>> times(routines.size());
    for (int r = 0; r < rounds; ++r) {
      for (size_t d = 0; d < routines.size(); ++d) times[d].push_back(TimeCalls(routines[d], data));
    }
    std::printf("%-8u", n);
    std::vector<double> median;
    for (auto &t : times) {
      std::sort(t.begin(), t.end());
      median.push_back(t[t.size() / 2]);
      std::printf("  %12.1f", median.back() * 1e9);
    }
    for (size_t d = 1; d < median.size(); ++d) std::printf("  %5.3f", median[d] / median[0]);
    for (double m : median) std::printf("  %6.2f", n / m / 1e9);
    std::printf("\n");
  }
  return 0;
}
