// Function03 and each candidate beside the CRCs a user would call instead:
// ISA-L's crc32_ieee, the lanes' own polynomial and bit order folded by
// carry-less multiplication; zlib's crc32, the other bit order in a tuned
// table loop; and one lane with one table lookup per byte, each step waiting
// for the last.
#include <isa-l/crc.h>
#include <zlib.h>

#include <vector>

#include "bench/cycles.h"
#include "checksum/crc.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace {

const int64_t kSizes[] = {256, 4096, 65536, 1 << 20};

void Checksum(benchmark::State &state, CrcRoutine crc, const char *label) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> data = quorlin_test::RandomBytes(n, 1);
  uint32_t running = 0xFFFFFFFF;
  const uint64_t start = quorlin_bench::Ticks();
  for (auto _ : state) {
    crc(&running, data.data(), static_cast<uint32_t>(n));
    benchmark::DoNotOptimize(running);
  }
  quorlin_bench::ReportBytes(state, n, quorlin_bench::Ticks() - start, label);
}

void OneLaneCrc(uint32_t *running, const void *data, uint32_t count) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  uint32_t crc = *running;
  for (uint32_t i = 0; i < count; ++i) crc = (crc << 8) ^ CrcTable[(crc >> 24) ^ bytes[i]];
  *running = crc;
}

// The two lanes one table lookup per byte each, as the DLL's first TwoLaneCrc
// ran them: the base of the table routine's gain.
void TwoLanesByteSteps(uint32_t *running, const void *data, uint32_t count) {
  if (count == 0) return;
  const auto *bytes = static_cast<const uint8_t *>(data);
  uint32_t even = *running, odd = even;
  for (uint32_t i = 0; i + 1 < count; i += 2) {
    even = (even << 8) ^ CrcTable[(even >> 24) ^ bytes[i]];
    odd = (odd << 8) ^ CrcTable[(odd >> 24) ^ bytes[i + 1]];
  }
  if (count % 2 != 0) even = (even << 8) ^ CrcTable[(even >> 24) ^ bytes[count - 1]];
  *running = even ^ odd;
}

void IsalCrc32Ieee(uint32_t *running, const void *data, uint32_t count) {
  *running = crc32_ieee(*running, static_cast<const unsigned char *>(data), count);
}

void ZlibCrc32(uint32_t *running, const void *data, uint32_t count) {
  *running = static_cast<uint32_t>(crc32(*running, static_cast<const Bytef *>(data), count));
}

const bool registered = [] {
  auto add = [](const std::string &name, CrcRoutine routine, const char *label) {
    auto *b = benchmark::RegisterBenchmark(("checksum/" + name).c_str(), Checksum, routine, label);
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotCrc)) {
    add(c->name, quorlin_test::As<CrcRoutine>(c), "candidate");
  }
  add("Function03", Function03, "export");
  add("two lanes, byte steps", TwoLanesByteSteps, "peer");
  add("one-lane table", OneLaneCrc, "peer");
  add("ISA-L crc32_ieee", IsalCrc32Ieee, "peer");
  add("zlib crc32", ZlibCrc32, "peer");
  return true;
}();

}  // namespace
