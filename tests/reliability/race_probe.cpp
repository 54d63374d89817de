// A planted data race through a dispatched export, for the ThreadSanitizer
// build: two threads write one 4 KiB destination at once, with no ordering
// between them, through Function06 (`race_probe 06`) or Function07 XOR width
// 1 (`race_probe 07`). ThreadSanitizer must report it; it can only when the
// slot holds a routine whose stores it sees.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "quorlin.h"

int main(int argc, char **argv) {
  if (argc != 2 || (std::strcmp(argv[1], "06") != 0 && std::strcmp(argv[1], "07") != 0)) {
    std::fprintf(stderr, "usage: race_probe 06|07\n");
    return 2;
  }
  const bool move = std::strcmp(argv[1], "06") == 0;
  constexpr uint32_t kBytes = 4096;
  std::vector<uint8_t> destination(kBytes);
  const std::vector<uint8_t> first(kBytes, 0x11), second(kBytes, 0x22);
  const uint8_t operand[8] = {0x5A};
  auto write = [&](const std::vector<uint8_t> &source) {
    if (move) {
      Function06(source.data(), destination.data(), kBytes);
    } else {
      Function07(source.data(), destination.data(), kBytes, operand,
                 QUORLIN_SELECTOR(QUORLIN_U8, QUORLIN_XOR));
    }
  };
  std::thread a(write, std::cref(first)), b(write, std::cref(second));
  a.join();
  b.join();
  std::printf("%02x\n", destination[0]);
  return 0;
}
