// The shared library as a host loads it: the exports are there, the
// internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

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
  for (const char *name : {"Function04", "Function07", "LibraryAttach"}) {
    EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  }
  for (const char *name :
       {"DispatchTable", "WorkArea", "CompareScalar", "Candidates", "XorB", "AddDSse2"}) {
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

TEST(SharedLibrary, Function07TransformsThroughItsSlot) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto transform =
      reinterpret_cast<void (*)(const void *, void *, uint32_t, const void *, uint32_t)>(
          dlsym(library.handle, "Function07"));
  ASSERT_NE(transform, nullptr);
  const uint8_t source[7] = {0xFF, 0xFF, 0, 0, 1, 2, 3};
  uint8_t destination[7] = {9, 9, 9, 9, 9, 9, 9};
  const uint8_t one[4] = {1, 0, 0, 0};
  transform(source, destination, 7, one, 2 << 16 | 4);  // ADD, 4-byte elements
  const uint8_t expected[7] = {0, 0, 1, 0, 9, 9, 9};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(destination[i], expected[i]) << i;
}

}  // namespace
