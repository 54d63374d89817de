/* Function01 to Function06: one jump through the slot, no frame, so the
 * routine sees the caller's registers, stack and return address untouched
 * and returns straight to the caller. Slot n lies at DispatchTable + 4n. */
#include "frame/slot_numbers.h"

#define QUORLIN_JUMP_STUB(name, slot) \
	.globl	_##name;                 \
_##name:                                 \
	jmp	*_DispatchTable+4*(slot)

	.text

QUORLIN_JUMP_STUB(Function01, QUORLIN_SLOT_SEARCH)
QUORLIN_JUMP_STUB(Function02, QUORLIN_SLOT_NORMALIZE)
QUORLIN_JUMP_STUB(Function03, QUORLIN_SLOT_CRC)
QUORLIN_JUMP_STUB(Function04, QUORLIN_SLOT_COMPARE)
QUORLIN_JUMP_STUB(Function05, QUORLIN_SLOT_POWMOD)
QUORLIN_JUMP_STUB(Function06, QUORLIN_SLOT_MOVE)
