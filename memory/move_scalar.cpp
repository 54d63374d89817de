// No MMX or SSE2 register is used: this is the default on any processor.
// In the DLL an 8-byte unit is loaded as a 64-bit integer through the x87
// unit, whose 64-bit significand holds exactly whatever the bit pattern, and
// stored back with a pop, so the x87 stack ends as it began; natively it
// travels in a general register.
//
// Long moves that may run upward (the destination below the source, or clear
// of it) leave the aligned middle to a string move; the direction flag is
// clear on entry in both conventions and is never set here. A destination
// that begins inside the source keeps the downward unit loop.
#include "memory/move.h"
#include "memory/move_units.h"

namespace {

#if defined(__x86_64__)
struct ScalarUnit {
  using Unit = uint64_t;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) { return LoadPiece<uint64_t>(p); }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) { StorePiece(p, unit); }
};
#else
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
#endif

// From this many bytes on, the string move's start-up cost is repaid.
constexpr uint32_t kStringMoveFrom = 512;

// Upward in word steps (4 bytes in the DLL, 8 natively): each store lands
// at or below the bytes the next loads read, so a destination below the
// source comes out right.
QUORLIN_ALWAYS_INLINE void MoveStringUpward(const uint8_t *s, uint8_t *d, uintptr_t words) {
#if defined(__x86_64__)
  __asm__ volatile("rep movsq" : "+S"(s), "+D"(d), "+c"(words) : : "memory");
#else
  __asm__ volatile("rep movsl" : "+S"(s), "+D"(d), "+c"(words) : : "memory");
#endif
}

// The first and last 8 bytes are held from the start, as in the unit loop;
// the string move covers the word-aligned destination words in between, and
// the two end units are stored last over whatever it left unaligned.
QUORLIN_ALWAYS_INLINE void MoveLongUpward(const uint8_t *s, uint8_t *d, uint32_t n) {
  constexpr uint32_t kWord = sizeof(uintptr_t);
  const ScalarUnit::Unit first = ScalarUnit::Load(s);
  const ScalarUnit::Unit last = ScalarUnit::Load(s + n - 8);
  const uint32_t head = static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(d)) & (kWord - 1);
  MoveStringUpward(s + head, d + head, (n - head) / kWord);
  ScalarUnit::Store(d + n - 8, last);
  ScalarUnit::Store(d, first);
}

}  // namespace

extern "C" void QUORLIN_REGCALL MoveScalar(const void *source, void *destination, uint32_t count) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  if (count >= kStringMoveFrom && static_cast<int32_t>(count) > 0 && s != d) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(d);
    if (from > to || from + count <= to) return MoveLongUpward(s, d, count);
  }
  MoveUnits<ScalarUnit>(source, destination, count);
}
