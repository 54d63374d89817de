// Buffers that catch writes and reads outside the range a routine was given.
#ifndef QUORLIN_TESTS_SUPPORT_GUARDED_H
#define QUORLIN_TESTS_SUPPORT_GUARDED_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorlin_test {

inline constexpr uint8_t kGuardByte = 0xA5;
inline constexpr size_t kGuardSize = 64;

// size bytes at `offset` past a 64-byte-aligned point, with kGuardSize guard
// bytes on both sides. The range itself starts filled with `fill`.
class GuardedBuffer {
 public:
  GuardedBuffer(size_t size, size_t offset = 0, uint8_t fill = 0);
  uint8_t *data() { return data_; }
  const uint8_t *data() const { return data_; }
  size_t size() const { return size_; }
  // True when no guard byte on either side has changed.
  bool GuardsIntact() const;

 private:
  std::vector<uint8_t> storage_;
  uint8_t *data_;
  size_t size_;
};

// Read-write pages fenced by inaccessible pages on both sides, so that a read
// or write one byte outside a range ending at (or starting at) a fence faults.
class FencedPages {
 public:
  explicit FencedPages(size_t bytes);
  ~FencedPages();
  FencedPages(const FencedPages &) = delete;
  FencedPages &operator=(const FencedPages &) = delete;
  // n bytes whose last byte is the last accessible one.
  uint8_t *EndingAtFence(size_t n) { return usable_ + usable_size_ - n; }
  // n bytes whose first byte is the first accessible one.
  uint8_t *StartingAfterFence(size_t) { return usable_; }

 private:
  uint8_t *mapping_;
  size_t mapping_size_;
  uint8_t *usable_;
  size_t usable_size_;
};

// Deterministic pseudo-random bytes.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed);

}  // namespace quorlin_test

#endif
