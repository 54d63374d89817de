// The exports from many threads at once, each on buffers of its own: no
// export shares anything writable (in the DLL, but Function01), so every
// result must be the one a single thread gets. The DLL's Function01 shares
// its skip table and runs under the lock a host must take around it; natively
// it runs with no lock, here and in a search-only test of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "frame/candidates.h"
#include "frame/dispatch.h"
#include "quorlin.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"
#include "tests/support/prefixed.h"
#include "tests/support/text.h"

namespace quorlin_test {
namespace {

// The exports as a host reaches them: in the DLL build through the loaded
// Quorlin.dll, natively through the linked library.
#define QUORLIN_EXPORTS(X) X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09)
struct Exports {
#define FIELD(n) decltype(&Function##n) f##n;
  QUORLIN_EXPORTS(FIELD)
#undef FIELD
};

Exports Load() {
  Exports e;
#if defined(_WIN32)
  const HMODULE dll = LoadLibraryA("Quorlin.dll");
// Through void (*)(void), the type every function pointer converts to quietly.
#define FIELD(n)                               \
  e.f##n = reinterpret_cast<decltype(e.f##n)>( \
      reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "Function" #n)));
#else
#define FIELD(n) e.f##n = &Function##n;
#endif
  QUORLIN_EXPORTS(FIELD)
#undef FIELD
  return e;
}

const Exports api = Load();

constexpr int kThreads = 8;
constexpr int kIterations = 500;

struct Normalized {
  uint32_t status, count, total;
  std::vector<uint8_t> output;
  std::vector<uint32_t> starts;
  bool operator==(const Normalized &o) const {
    return status == o.status && count == o.count && total == o.total && output == o.output &&
           starts == o.starts;
  }
};

Normalized Normalize(const std::string &input) {
  Normalized n{0, 0, 0, std::vector<uint8_t>(2000), std::vector<uint32_t>(500)};
  std::vector<uint8_t> line_storage(500 * 259);
  std::vector<uint8_t *> lines;
  for (int k = 0; k < 500; ++k) lines.push_back(&line_storage[k * 259 + 4]);
  n.status =
      api.f02(n.output.data(), reinterpret_cast<const uint8_t *>(input.data()), n.starts.data(),
              lines.data(), &n.count, &n.total, static_cast<uint32_t>(input.size()), 2000);
  return n;
}

// One thread's work: every export on data derived from its seed, checked
// against the answers a single thread worked out first.
struct Work {
  std::vector<uint8_t> data, other, mask_bytes;
  std::string text;
  uint32_t crc;
  Normalized normalized;
  int32_t search_at;
  // A 512-bit exponentiation: modulus, exponent and base from the data.
  std::vector<uint32_t> modulus, exponent, base, power;

  explicit Work(uint32_t seed)
      : data(RandomBytes(4096, seed)), other(data), text(MixedText(3000, seed)) {
    other[seed % 4096] ^= 1;
    crc = 0;
    api.f03(&crc, data.data(), 4096);
    normalized = Normalize(text);
    search_at = 4096 - 16 - static_cast<int32_t>(seed % 100);
    modulus.assign(256, 0);
    exponent.assign(16, 0);
    base.assign(256, 0);
    power.assign(256, 0);
    std::memcpy(modulus.data(), data.data(), 64);
    std::memcpy(exponent.data(), data.data() + 64, 64);
    std::memcpy(base.data(), data.data() + 128, 64);
    modulus[0] |= 1;
    api.f05(512, modulus.data(), exponent.data(), base.data(), power.data());
  }
};

// Returns the number of wrong results.
int RunThread(const Work &w, [[maybe_unused]] std::mutex &search_lock) {
  int wrong = 0;
  std::vector<uint8_t> moved(4096), transformed(4096);
  const uint32_t mask[128] = {0};
  const uint64_t operand = 0x0123456789ABCDEFull;
  const std::vector<uint8_t> pattern =
      LengthPrefixed(std::string(reinterpret_cast<const char *>(&w.data[w.search_at]), 16));
  const std::vector<uint8_t> string =
      LengthPrefixed(std::string(reinterpret_cast<const char *>(w.data.data()), 4096));
  for (int i = 0; i < kIterations; ++i) {
    wrong += api.f04(w.data.data(), w.data.data(), 4096) != 1;
    wrong += api.f04(w.data.data(), w.other.data(), 4096) != 0;
    api.f06(w.data.data(), moved.data(), 4096);
    wrong += moved != w.data;
    api.f07(w.data.data(), transformed.data(), 4096, &operand, 1 << 16 | 8);  // XOR
    api.f07(transformed.data(), transformed.data(), 4096, &operand, 1 << 16 | 8);
    wrong += transformed != w.data;
    wrong += api.f08(w.data.data(), w.other.data(), 4096, mask) != 0;  // nothing selected
    uint32_t crc = 0;
    api.f03(&crc, w.data.data(), 4096);
    wrong += crc != w.crc;
    const int32_t position = api.f09(pattern.data() + 4, string.data() + 4);
    wrong += position < 1 || position > w.search_at + 1;
    wrong += !(Normalize(w.text) == w.normalized);
    std::vector<uint32_t> power(256, 0xEEEEEEEE);
    api.f05(512, w.modulus.data(), w.exponent.data(), w.base.data(), power.data());
    wrong += power != w.power;
    {
#if defined(_WIN32)
      std::lock_guard<std::mutex> hold(search_lock);
#endif
      const int32_t at = api.f01(w.data.data(), &w.data[w.search_at], 4096, 16);
      wrong +=
          at < 0 || at > w.search_at || std::memcmp(&w.data[at], &w.data[w.search_at], 16) != 0;
    }
  }
  return wrong;
}

TEST(Concurrency, EveryExportGivesItsSingleThreadedResultFromEightThreads) {
#define FIELD(n) ASSERT_NE(api.f##n, nullptr) << "Function" #n;
  QUORLIN_EXPORTS(FIELD)
#undef FIELD
  std::vector<Work> work;
  for (int t = 0; t < kThreads; ++t) work.emplace_back(1000 + t);
  std::mutex search_lock;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { wrong += RunThread(work[t], search_lock); });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

#if !defined(_WIN32)
// Natively every search keeps what it needs in its own frame: 8 threads of
// 20,000 searches each, no lock, patterns of 1 to 32 bytes taken from each
// thread's own text, so that tables of different patterns would collide if
// any were shared. The export as dispatched, then every candidate of its slot.
TEST(Concurrency, SearchesFromEightThreadsWithoutALock) {
  constexpr int kSearches = 20000;
  struct Call {
    int32_t from, length, expected;
  };
  std::vector<std::vector<uint8_t>> texts;
  std::vector<std::vector<Call>> calls(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // A small alphabet, so that patterns recur before the place they come from.
    std::vector<uint8_t> text = RandomBytes(4096, 2000 + t);
    for (uint8_t &b : text) b = 'a' + b % 4;
    for (int i = 0; i < kSearches; ++i) {
      const int32_t length = 1 + (i + t) % 32;
      const int32_t from = (i * 331 + t * 97) % (4096 - length + 1);
      const auto at =
          std::search(text.begin(), text.end(), text.begin() + from, text.begin() + from + length);
      calls[t].push_back({from, length, static_cast<int32_t>(at - text.begin())});
    }
    texts.push_back(std::move(text));
  }
  std::vector<std::pair<std::string, SearchRoutine>> routines = {{"Function01", api.f01}};
  for (const Candidate *c : RunnableCandidates(kSlotSearch)) {
    routines.emplace_back(c->name, As<SearchRoutine>(c));
  }
  for (const auto &[name, search] : routines) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t, search = search] {
        const uint8_t *text = texts[t].data();
        int mine = 0;
        for (const Call &c : calls[t])
          mine += search(text, text + c.from, 4096, c.length) != c.expected;
        wrong += mine;
      });
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << name;
  }
}
#endif

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// A sanitizer sees no access made inside inline assembly, so the tests above
// say something about a slot under it only when the slot holds a candidate
// written in C++. The sanitizer runs set QUORLIN_DISABLE=mmx,adx and build
// with QUORLIN_PLAIN_SCALAR, which gives the scalar defaults C++ forms.
TEST(Concurrency, EverySlotHoldsACandidateTheSanitizerSees) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const Candidate *held = FindCandidate(DispatchTable[slot]);
    ASSERT_NE(held, nullptr) << "slot " << slot;
    EXPECT_FALSE(WrittenInAssembly(*held)) << "slot " << slot << " holds " << held->name
                                           << ", inline assembly: run with QUORLIN_DISABLE=mmx,adx";
    EXPECT_FALSE(ScalarInAssembly(*held))
        << "slot " << slot << " holds " << held->name
        << ", inline assembly in part (string moves, limb products): configure the sanitizer "
           "build with -DQUORLIN_PLAIN_SCALAR=ON";
  }
}
#endif

#if defined(__SANITIZE_THREAD__) && defined(QUORLIN_RACE_PROBE)
// The race probe's output: two threads write one destination through the
// export with nothing ordering them. ThreadSanitizer must say so, naming the
// routine the slot held.
TEST(Concurrency, APlantedRaceThroughADispatchedExportIsReported) {
  const struct {
    const char *export_number;
    int slot;
  } probes[] = {{"06", kSlotMove}, {"07", QUORLIN_TRANSFORM_SLOT(0, QUORLIN_XOR)}};
  for (const auto &probe : probes) {
    const std::string command =
        std::string(QUORLIN_RACE_PROBE) + " " + probe.export_number + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) report.append(chunk, n);
    const int status = pclose(pipe);
    EXPECT_NE(status, 0) << report;
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos)
        << "Function" << probe.export_number << ":\n"
        << report;
    bool names_a_candidate = false;
    for (uint32_t i = 0; i < CandidateCount; ++i) {
      const Candidate &c = Candidates[i];
      names_a_candidate |= c.slot == probe.slot && report.find(c.name) != std::string::npos;
    }
    EXPECT_TRUE(names_a_candidate) << report;
  }
}
#endif

}  // namespace
}  // namespace quorlin_test
