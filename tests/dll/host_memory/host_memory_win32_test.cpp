// Quorlin.dll with the host's own TANDREL.dll beside it: the library takes
// its work buffer from whichever memory library the host supplies, one
// allocation and one release per call.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/dll/conventions.h"
#include "tests/dll/host_memory/counting_tandrel.h"

namespace quorlin_test {
namespace {

HMODULE Quorlin() {
  // Loaded on the first call and kept for the life of the process; a failed load stays null for
  // later calls too.
  static HMODULE module = LoadLibraryA("Quorlin.dll");
  return module;
}

CountingMemory *Memory() {
  // This finds a module only if it is already loaded, so the tests call Quorlin() first.
  const HMODULE tandrel = GetModuleHandleA("TANDREL.dll");
  if (tandrel == nullptr) return nullptr;
  auto state = reinterpret_cast<CountingStateRoutine>(
      reinterpret_cast<void *>(GetProcAddress(tandrel, "CountingState")));
  // A TANDREL.dll without this export also gives null, which is how the tests tell another library
  // from their own.
  return state != nullptr ? state() : nullptr;
}

uint32_t Arg(const void *p) { return reinterpret_cast<uint32_t>(p); }

// The host's buffers, filled so that whatever the call writes shows.
struct Call {
  // Members are built in this order, so text has its final size before the constructor takes
  // addresses in it.
  std::vector<uint8_t> output, text = std::vector<uint8_t>(500 * 260, 0xCC);
  std::vector<uint32_t> starts = std::vector<uint32_t>(500, 0xCDCDCDCD);
  std::vector<uint8_t *> lines;
  uint32_t count = 0xCDCDCDCD, total = 0xCDCDCDCD;
  CallRecord record;

  Call(const std::string &input, uint32_t capacity) : output(capacity, 0xEE) {
    // Each line has 260 bytes and its pointer stands 4 bytes in: 4, 264, up to 129744 for the
    // last, which leaves 256 bytes from each pointer to the end of its line.
    for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
    const uint32_t args[] = {Arg(output.data()),
                             Arg(input.data()),
                             Arg(starts.data()),
                             Arg(lines.data()),
                             Arg(&count),
                             Arg(&total),
                             static_cast<uint32_t>(input.size()),
                             capacity};
    const void *function02 =
        reinterpret_cast<const void *>(GetProcAddress(Quorlin(), "Function02"));
    EXPECT_NE(function02, nullptr);
    // EXPECT_NE does not leave the constructor, so a missing export must be kept from the call
    // here.
    if (function02 != nullptr) CallStack(function02, args, 8, &record);
  }

  // The output is left out because a failed call is expected to clear it.
  bool OnlyOutputWritten() const {
    for (uint8_t b : text) {
      if (b != 0xCC) return false;
    }
    for (uint32_t s : starts) {
      if (s != 0xCDCDCDCD) return false;
    }
    return count == 0xCDCDCDCD && total == 0xCDCDCDCD;
  }
};

void Reset(uint32_t fail_with, uint32_t free_result) {
  CountingMemory *memory = Memory();
  ASSERT_NE(memory, nullptr);
  *memory = CountingMemory{};
  // Set after the record is zeroed, or the zeroing would wipe them.
  memory->fail_with = fail_with;
  memory->free_result = free_result;
}

TEST(HostMemoryLibrary, IsTheOneBesideTheLibrary) {
  ASSERT_NE(Quorlin(), nullptr) << "Quorlin.dll not loaded: " << GetLastError();
  ASSERT_NE(Memory(), nullptr) << "the TANDREL.dll loaded is not the test's own";
  char quorlin[MAX_PATH], tandrel[MAX_PATH];
  GetModuleFileNameA(Quorlin(), quorlin, MAX_PATH);
  GetModuleFileNameA(GetModuleHandleA("TANDREL.dll"), tandrel, MAX_PATH);
  // The length runs up to the last backslash, without it: C:\t\Quorlin.dll gives C:\t.
  const std::string folder(quorlin, std::strrchr(quorlin, '\\') - quorlin);
  EXPECT_EQ(std::string(tandrel), folder + "\\TANDREL.dll");
}

TEST(HostMemoryLibrary, OneAllocationAndOneReleasePerCall) {
  ASSERT_NE(Quorlin(), nullptr);
  for (uint32_t capacity : {1u, 64u, 1000u}) {
    // The release result differs for each capacity, 0x5EED0001 and then 0x5EED0040, so a value
    // left from an earlier round cannot pass.
    Reset(0, 0x5EED0000 + capacity);
    Call call("ab c\nd%41", capacity);
    EXPECT_CONVENTIONS_KEPT(call.record);
    EXPECT_EQ(call.record.eax, 0x5EED0000 + capacity) << "FreeMemory's result, unchanged";
    const CountingMemory &memory = *Memory();
    EXPECT_EQ(memory.allocations, 1u);
    EXPECT_EQ(memory.releases, 1u);
    EXPECT_EQ(memory.size, capacity);
    EXPECT_NE(memory.given, nullptr);
    EXPECT_EQ(memory.released, memory.given);
    EXPECT_EQ(memory.reserved_arguments, 0u);
    // The 9-byte input has one line break; a capacity of 1 ends before it and counts one line, the
    // larger ones count two.
    EXPECT_EQ(call.count, capacity == 1 ? 1u : 2u);
  }
}

TEST(HostMemoryLibrary, AFailedAllocationIsHandedBackUnchanged) {
  ASSERT_NE(Quorlin(), nullptr);
  for (uint32_t failure : {1u, 0xC0000017u, 0xFFFFFFFFu}) {
    // The release result is 0, unlike each failure, so the two cannot be confused in eax.
    Reset(failure, 0);
    Call call("ab c\nd%41", 300);
    EXPECT_CONVENTIONS_KEPT(call.record);
    EXPECT_EQ(call.record.eax, failure);
    EXPECT_EQ(Memory()->allocations, 1u);
    EXPECT_EQ(Memory()->releases, 0u);
    EXPECT_EQ(call.output, std::vector<uint8_t>(300, 0)) << "output cleared";
    EXPECT_TRUE(call.OnlyOutputWritten());
  }
}

TEST(HostMemoryLibrary, CapacityZeroCallsNeither) {
  ASSERT_NE(Quorlin(), nullptr);
  Reset(0, 0);
  Call call("abc", 0);
  EXPECT_CONVENTIONS_KEPT(call.record);
  EXPECT_EQ(Memory()->allocations + Memory()->releases, 0u);
  EXPECT_TRUE(call.OnlyOutputWritten());
}

}  // namespace
}  // namespace quorlin_test
