// The x87 register stack as a caller sees it after a routine returns.
#ifndef QUORLIN_TESTS_SUPPORT_X87_H
#define QUORLIN_TESTS_SUPPORT_X87_H

#include <cstdint>
#include <cstring>

namespace quorlin_test {

struct X87State {
  uint16_t tag;  // 0xFFFF: every register empty (and no MMX state left behind)
  uint16_t top;  // stack top, 0 when balanced
};

#if defined(__i386__) || defined(__x86_64__)
inline X87State ReadX87State() {
  uint8_t environment[28];
  // FNSTENV masks every exception; FLDENV puts the control word back.
  __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  uint16_t status, tag;
  std::memcpy(&status, environment + 4, 2);
  std::memcpy(&tag, environment + 8, 2);
  return X87State{tag, static_cast<uint16_t>((status >> 11) & 7)};
}

// x87 code that needs all eight registers: 8 when they were free, otherwise a
// stack overflow turns the sum into the integer indefinite.
inline int32_t SumEightOnesOnX87() {
  int32_t sum;
  __asm__ volatile(
      "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
      "faddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\t"
      "fistpl %0"
      : "=m"(sum)
      :
      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return sum;
}
#else
// Other processors have no x87 unit, so no routine can leave anything on it.
inline X87State ReadX87State() { return X87State{0xFFFF, 0}; }
inline int32_t SumEightOnesOnX87() { return 8; }
#endif

}  // namespace quorlin_test

#endif
