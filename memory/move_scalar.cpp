// No MMX or SSE2 register is used: this is the default on any processor.
// In the DLL an 8-byte unit is loaded as a 64-bit integer through the x87
// unit, whose 64-bit significand holds exactly whatever the bit pattern, and
// stored back with a pop, so the x87 stack ends as it began; on 64-bit
// processors it travels in a general register.
//
// Long moves that may run upward (the destination below the source, or clear
// of it) leave the aligned middle to a string move; a destination that
// begins inside the source keeps the downward unit loop.
#include "memory/move.h"
#include "memory/move_units.h"
#include "scalar/forms.h"

namespace {

#if QUORLIN_I386_FORMS
struct ScalarUnit {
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
#else
struct ScalarUnit {
  using Unit = uint64_t;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) { return LoadPiece<uint64_t>(p); }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) { StorePiece(p, unit); }
};
#endif

// From this many bytes on, an upward move's string move is faster than the
// unit loop.
constexpr uint32_t kStringMoveFrom = 384;

}  // namespace

extern "C" void QUORLIN_REGCALL MoveScalar(const void *source, void *destination, uint32_t count) {
  MoveUnits<ScalarUnit, kStringMoveFrom>(source, destination, count);
}
