// Function07 is a routine of its own rather than a jump through one slot: it
// picks one of the 36 transform slots from its selector at every call.
#include "frame/dispatch.h"
#include "quorlin.h"

namespace {

// Width table of each element width 0 to 8, or -1 where no table exists.
const int8_t kWidthTable[9] = {-1, 0, 1, -1, 2, -1, -1, -1, 3};

}  // namespace

extern "C" void QUORLIN_STDCALL Function07(const void *source, void *destination, uint32_t count,
                                           const void *operand, uint32_t selector) {
  const uint32_t width = selector & 0xFFFF;
  const uint32_t operation = selector >> 16;
  if (width > 8 || kWidthTable[width] < 0) return;
  if (operation < QUORLIN_XOR || operation > QUORLIN_DEC) return;
  // Read now, not once: the slot holds whatever attach left there.
  const Routine routine = DispatchTable[QUORLIN_TRANSFORM_SLOT(kWidthTable[width], operation)];
  reinterpret_cast<TransformRoutine>(routine)(source, destination, count, operand);
}
