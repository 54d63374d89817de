// x87 code is inline assembly. An 8-byte unit is loaded as a 64-bit integer,
// which the x87 unit's 64-bit significand holds exactly whatever the bit
// pattern, and stored back with a pop, so the x87 stack ends as it began.
// No MMX or SSE2 register is used: this is the default on any processor.
#include "memory/move.h"
#include "memory/move_units.h"

namespace {

struct X87Unit {
  using Unit = long double;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) {
    long double unit;
    __asm__ volatile("fildll %1" : "=t"(unit) : "m"(*reinterpret_cast<const uint8_t(*)[8]>(p)));
    return unit;
  }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) {
    __asm__ volatile("fistpll %0" : "=m"(*reinterpret_cast<uint8_t(*)[8]>(p)) : "t"(unit) : "st");
  }
};

}  // namespace

extern "C" void QUORLIN_REGCALL MoveScalar(const void *source, void *destination, uint32_t count) {
  MoveUnits<X87Unit>(source, destination, count);
}
