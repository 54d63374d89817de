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
  for (const char *name :
       {"Function04", "Function05", "Function06", "Function08", "LibraryAttach"}) {
    EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  }
  for (const char *name : {"DispatchTable", "WorkArea", "CompareScalar", "MoveScalar",
                           "PowModScalar", "PowModReference", "Candidates"}) {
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

TEST(SharedLibrary, Function06MovesThroughItsSlot) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto move = reinterpret_cast<void (*)(const void *, void *, uint32_t)>(
      dlsym(library.handle, "Function06"));
  ASSERT_NE(move, nullptr);
  char text[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  move(text, text + 3, 40);
  EXPECT_STREQ(text, "0120123456789abcdefghijklmnopqrstuvwxyzABCDHIJ");
  move(text + 3, text, 40);
  EXPECT_STREQ(text, "0123456789abcdefghijklmnopqrstuvwxyzABCDBCDHIJ");
}

}  // namespace
