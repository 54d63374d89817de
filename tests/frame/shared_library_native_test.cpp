// The shared library as a host loads it: the exports are there, the
// internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Library {
  void *handle = dlopen(QUORLIN_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
};

TEST(SharedLibrary, ExportsTheEntryPointsOnly) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  for (const char *name : {"Function03", "Function04", "LibraryAttach"}) {
    EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  }
  for (const char *name : {"DispatchTable", "WorkArea", "CompareScalar", "Candidates", "TwoLaneCrc",
                           "CrcTable", "NormalizeScalar", "NormalizeWith", "PercentDecode"}) {
    EXPECT_EQ(dlsym(library.handle, name), nullptr) << name;
  }
}

TEST(SharedLibrary, Function04ComparesThroughItsSlot) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto compare = reinterpret_cast<uint8_t (*)(const void *, const void *, uint32_t)>(
      dlsym(library.handle, "Function04"));
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare("abcdefghij", "abcdefghij", 10), 1);
  EXPECT_EQ(compare("abcdefghij", "abcdefghiJ", 10), 0);
  EXPECT_EQ(compare("a", "a", 0), 0);
}

TEST(SharedLibrary, Function03UpdatesTheRunningValue) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto crc = reinterpret_cast<void (*)(uint32_t *, const void *, uint32_t)>(
      dlsym(library.handle, "Function03"));
  ASSERT_NE(crc, nullptr);
  uint32_t running = 0xFFFFFFFF;
  crc(&running, "abc", 3);
  EXPECT_EQ(running, 0xF9825DC8u);
}

}  // namespace
