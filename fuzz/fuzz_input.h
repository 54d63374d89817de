// Decodes a fuzz input into call arguments: fixed-size fields first, the rest
// is data. Fields past the end of the input read as zero.
#ifndef QUORLIN_FUZZ_FUZZ_INPUT_H
#define QUORLIN_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorlin_fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  template <typename T>
  T Take() {
    T value{};
    const size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }
  const uint8_t *rest() const { return data_; }
  size_t rest_size() const { return size_; }

 private:
  const uint8_t *data_;
  size_t size_;
};

// A mismatch is a finding: abort so that libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      __builtin_printf("check failed: %s at %s:%d\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

}  // namespace quorlin_fuzz

#endif
