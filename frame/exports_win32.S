/* Function01 to Function06: one jump through the slot, no frame, so the
 * routine sees the caller's registers, stack and return address untouched
 * and returns straight to the caller. Slot n lies at DispatchTable + 4n. */
	.text

	.globl	_Function01
_Function01:
	jmp	*_DispatchTable+4

	.globl	_Function02
_Function02:
	jmp	*_DispatchTable+12

	.globl	_Function03
_Function03:
	jmp	*_DispatchTable+0

	.globl	_Function04
_Function04:
	jmp	*_DispatchTable+8

	.globl	_Function05
_Function05:
	jmp	*_DispatchTable+20

	.globl	_Function06
_Function06:
	jmp	*_DispatchTable+16
