// The shared library as a host loads it: the exports are there, the
// internals are not.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Owns one load of the shared library for the length of a test. Each test creates its own, checks
// the handle, looks entry points up by name with dlsym and calls them through pointers cast to the
// expected signature. RTLD_NOW resolves every undefined function at load, so a missing one shows
// up as a null handle, not in the middle of a call. Pointers from dlsym must not be used after the
// destructor has run.
struct Library {
  void *handle = dlopen(QUORLIN_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    // A failed ASSERT returns from the test and still runs this destructor, so the handle can be
    // null here.
    if (handle != nullptr) dlclose(handle);
  }
};

TEST(SharedLibrary, ExportsTheEntryPointsOnly) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  for (const char *name :
       {"Function01", "Function02", "Function03", "Function04", "Function05", "Function06",
        "Function07", "Function08", "Function09", "LibraryAttach"}) {
    EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  }
  for (const char *name :
       {"DispatchTable", "WorkArea", "CompareScalar", "MoveScalar", "SearchScalar", "Candidates",
        "XorB", "AddDSse2", "TwoLaneCrc", "CrcTable", "NormalizeScalar", "NormalizeWith",
        "PercentDecode", "PowModScalar", "PowModReference"}) {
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
  // The ranges differ only in the last of the ten bytes, past the first 8-byte word.
  EXPECT_EQ(compare("abcdefghij", "abcdefghiJ", 10), 0);
  // A count of zero gives 0, even for equal content.
  EXPECT_EQ(compare("a", "a", 0), 0);
}

TEST(SharedLibrary, Function06MovesThroughItsSlot) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto move = reinterpret_cast<void (*)(const void *, void *, uint32_t)>(
      dlsym(library.handle, "Function06"));
  ASSERT_NE(move, nullptr);
  char text[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  // Source comes first, unlike memmove. Bytes 0-39 go to 3-42 over their own tail, so a plain
  // ascending byte copy would repeat "012"; bytes 43-45, "HIJ", stay.
  move(text, text + 3, 40);
  EXPECT_STREQ(text, "0120123456789abcdefghijklmnopqrstuvwxyzABCDHIJ");
  // The overlap now runs the other way. Positions 40-42 are not written and keep "BCD" from the
  // first move.
  move(text + 3, text, 40);
  EXPECT_STREQ(text, "0123456789abcdefghijklmnopqrstuvwxyzABCDBCDHIJ");
}

TEST(SharedLibrary, Function01SearchesThroughItsSlot) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto search = reinterpret_cast<int32_t (*)(const void *, const void *, int32_t, int32_t)>(
      dlsym(library.handle, "Function01"));
  ASSERT_NE(search, nullptr);
  // "aba" occurs at offsets 1 and 3; the result is the first one, counted from zero.
  EXPECT_EQ(search("xababa", "aba", 6, 3), 1);
  EXPECT_EQ(search("xababa", "abb", 6, 3), -1);
  EXPECT_EQ(search("ab", "abc", 2, 3), -1);
}

TEST(SharedLibrary, Function09FindsALengthPrefixedString) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto position = reinterpret_cast<int32_t (*)(const void *, const void *)>(
      dlsym(library.handle, "Function09"));
  ASSERT_NE(position, nullptr);
  // The first four bytes hold the length, low byte first. The calls pass the address just after
  // them, so the routine has to look behind its pointers.
  const char pattern[] = "\x02\0\0\0cd", string[] = "\x04\0\0\0abcd";
  // The pattern comes first and positions count from 1, which leaves 0 to mean not found.
  EXPECT_EQ(position(pattern + 4, string + 4), 3);
  EXPECT_EQ(position(string + 4, pattern + 4), 0);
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
  // The first element is 0x0000FFFF, and adding 1 carries into its third byte, giving 0, 0, 1, 0.
  // The three bytes left over do not fill an element, so their destination keeps its 9s.
  transform(source, destination, 7, one, 2 << 16 | 4);  // ADD, 4-byte elements
  const uint8_t expected[7] = {0, 0, 1, 0, 9, 9, 9};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(destination[i], expected[i]) << i;
}

TEST(SharedLibrary, Function03UpdatesTheRunningValue) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto crc = reinterpret_cast<void (*)(uint32_t *, const void *, uint32_t)>(
      dlsym(library.handle, "Function03"));
  ASSERT_NE(crc, nullptr);
  uint32_t running = 0xFFFFFFFF;
  crc(&running, "abc", 3);
  // The result comes back through the pointer, starting from the all-ones value the caller stored
  // there.
  EXPECT_EQ(running, 0xF9825DC8u);
}

// With the stand-in memory library that libquorlin.so is linked to.
TEST(SharedLibrary, Function02TakesItsBufferFromTheMemoryLibrary) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  using Normalize = uint32_t (*)(uint8_t *, const uint8_t *, uint32_t *, uint8_t **, uint32_t *,
                                 uint32_t *, uint32_t, uint32_t);
  auto normalize = reinterpret_cast<Normalize>(dlsym(library.handle, "Function02"));
  ASSERT_NE(normalize, nullptr);
  // The 0xEE fill makes the zero expected after the six output characters one that the call must
  // have written.
  std::vector<uint8_t> output(64, 0xEE), text(500 * 260);
  std::vector<uint32_t> starts(500);
  std::vector<uint8_t *> lines;
  for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
  uint32_t count = 0, total = 0;
  const uint8_t input[] = "ab c\n%64%0Aef";
  // %64 decodes to "d" and %0A to a line break, so the lines are "ABC", "D" and "EF", with the
  // space dropped and letters in upper case.
  EXPECT_EQ(normalize(output.data(), input, starts.data(), lines.data(), &count, &total,
                      sizeof input - 1, 64),
            0u);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(total, 6u);
  EXPECT_EQ(std::string(output.begin(), output.begin() + 7), std::string("ABCDEF\0", 7));
  // Starts count from 1: the lines begin at 1, 4 and 5, and the entry after them holds 6, equal to
  // the total.
  EXPECT_EQ((std::vector<uint32_t>(starts.begin(), starts.begin() + 5)),
            (std::vector<uint32_t>{1, 4, 5, 6, 0}));
}

}  // namespace
